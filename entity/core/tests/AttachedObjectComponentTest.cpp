#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/AttachedObjectComponentManager.h"
#include "entity/core/AttachedObjectLinks.h"
#include "entity/core/BodyShapeData.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CompoundShapeEntry.h"
#include "physics/DeferredBody.h"
#include "physics/ShapeDescs.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemorySystem.h"
#include "physics/ShapeDesc.h"
#include "story/CharacterAnimationBinding.h"
#include "tools/content/BodyShapeWriter.h"
#include "tools/content/TestTableSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kHitMask = 0x20000;
constexpr uint64_t kNoExtraMask = 0x1000000000ull;
constexpr uint64_t kAnyHitMask = 0x400000000ull;

uint64_t MaskOf(const AttachedCollisionObject* volume) { return volume->GetDefaults().filter.collideWith; }

// A character entity (origin kind 1, no scene node) with an attached-object component, and a
// collision query manager with its pools but no physics world.
class AttachedObjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(queries.InitializePools());
        g_collisionQueryManager = &queries;
        entity = std::make_unique<Entity>(0x101, (1u << 24) | 5, nullptr);
        component = std::make_unique<AttachedObjectComponent>();
        component->SetEntity(entity.get());
    }
    void TearDown() override
    {
        component->Shutdown(entity.get());
        component.reset();
        queries.DrainReleaseQueue();
        g_collisionQueryManager = nullptr;
        queries.Shutdown();
    }

    // Variant rows (table 482) with and without extras, and the kind table (271).
    void OpenTables()
    {
        ASSERT_TRUE(tables.Open({482, 271}));
        TableWriter variants(2);
        std::vector<uint8_t> extras(200, 0);
        extras[181] = 1;
        variants.AddRow({5, 1}, extras);
        variants.AddRow({5, 2}, std::vector<uint8_t>(200, 0));
        ASSERT_TRUE(tables.Fill(482, variants));
        TableWriter kinds(1);
        std::vector<uint8_t> paused(32, 0);
        paused[17] = 1;
        kinds.AddRow({13}, paused);
        ASSERT_TRUE(tables.Fill(271, kinds));
    }

    void Build(const BodyShapeWriter& writer)
    {
        block = writer.Build();
        ASSERT_TRUE(component->BuildVolumesFromData(block.data(), block.size()));
    }

    ShapeDesc Sphere(float radius)
    {
        ShapeDesc shape;
        shape.SetSphere(radius, 255);
        return shape;
    }

    CollisionQueryManager queries;
    TestTableSet tables;
    std::unique_ptr<Entity> entity;
    std::unique_ptr<AttachedObjectComponent> component;
    std::vector<uint8_t> block;
};

// ---- Volumes from body-shape resources ----

TEST_F(AttachedObjectFixture, ExtrasGiveTheNoExtraAndAnyHitVolumesBeforeTheHitVolume)
{
    OpenTables();
    component->SetVariantRow(FindTableRowByPair(482, 5, 1));
    BodyShapeWriter writer;
    writer.Add(1, BodyShapeBlock::kCapsule, 0.3f, 0.6f, "spine_hit", "spine");
    Build(writer);
    const std::vector<AttachedCollisionObject*>& volumes = component->GetVolumes();
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0]->GetVolumeKind(), 43);
    EXPECT_EQ(MaskOf(volumes[0]), kNoExtraMask);
    EXPECT_FALSE(volumes[0]->IsLayerEnabled(0));
    EXPECT_EQ(volumes[1]->GetVolumeKind(), 19);
    EXPECT_EQ(MaskOf(volumes[1]), kAnyHitMask);
    EXPECT_TRUE(volumes[1]->IsLayerEnabled(0));
    EXPECT_EQ(volumes[2]->GetVolumeKind(), 1);
    EXPECT_EQ(MaskOf(volumes[2]), kHitMask);
    EXPECT_TRUE(volumes[2]->IsLayerEnabled(0));
}

TEST_F(AttachedObjectFixture, WithoutExtrasTheHitVolumeCarriesTheNoExtraMask)
{
    OpenTables();
    component->SetVariantRow(FindTableRowByPair(482, 5, 2));
    BodyShapeWriter writer;
    writer.Add(1, BodyShapeBlock::kCapsule, 0.3f, 0.6f);
    Build(writer);
    ASSERT_EQ(component->GetVolumes().size(), 1u);
    EXPECT_EQ(MaskOf(component->GetVolumes()[0]), kNoExtraMask | kHitMask);
    // A hit volume without a name is listed as "_noname".
    AttachedCollisionObject* found = nullptr;
    EXPECT_EQ(component->FindEntriesByName("_noname", &found, 1), 1u);
    EXPECT_EQ(found, component->GetVolumes()[0]);
}

TEST_F(AttachedObjectFixture, GuardCapsulesGetASphereChainAlongTheirAxis)
{
    BodyShapeWriter writer;
    writer.Add(7, BodyShapeBlock::kCapsule, 0.1f, 0.25f, "arm_guard", "arm");
    Build(writer);
    const std::vector<AttachedCollisionObject*>& volumes = component->GetVolumes();
    ASSERT_EQ(volumes.size(), 5u) << "the capsule and ceil(2.5) + 1 spheres";
    const std::vector<BlendedAttachment>& attachments = component->GetBlendedAttachments();
    ASSERT_EQ(attachments.size(), 5u);
    const float expected[] = {-0.25f, -0.0833333f, 0.0833333f, 0.25f};
    EXPECT_EQ(attachments[0].volume->GetShape().kind, ShapeDescKind::Capsule);
    EXPECT_EQ(MaskOf(attachments[0].volume), 0x40000u);
    for (int i = 0; i < 4; ++i) {
        const BlendedAttachment& sphere = attachments[i + 1];
        EXPECT_EQ(sphere.volume->GetShape().kind, ShapeDescKind::Sphere);
        EXPECT_NEAR(sphere.offset.y, expected[i], 1e-5f) << i;
        EXPECT_FALSE(sphere.volume->IsLayerEnabled(0));
        EXPECT_EQ(sphere.volume->GetVolumeKind(), 7);
    }
}

// A radius of 0 used to divide the half height by zero when counting and building the chain.
TEST_F(AttachedObjectFixture, AGuardCapsuleOfRadiusZeroHasNoChain)
{
    BodyShapeWriter writer;
    writer.Add(7, BodyShapeBlock::kCapsule, 0.0f, 0.25f, "arm_guard", "arm");
    Build(writer);
    ASSERT_EQ(component->GetVolumes().size(), 1u);
    EXPECT_EQ(component->GetVolumes()[0]->GetShape().kind, ShapeDescKind::Capsule);
}

TEST_F(AttachedObjectFixture, NameFiltersApplyToGuardKindsOnly)
{
    component->AddExcludedName("guard");
    BodyShapeWriter writer;
    writer.Add(7, BodyShapeBlock::kSphere, 0.1f, 0.0f, "arm_guard", "arm");
    writer.Add(1, BodyShapeBlock::kSphere, 0.1f, 0.0f, "arm_guard", "arm");
    writer.Add(33, BodyShapeBlock::kSphere, 0.1f, 0.0f, "leg_guard", "leg");
    Build(writer);
    ASSERT_EQ(component->GetVolumes().size(), 1u);
    EXPECT_EQ(component->GetVolumes()[0]->GetVolumeKind(), 1);

    // Required names keep only the guard records that contain one of them.
    AttachedObjectComponent filtered;
    filtered.SetEntity(entity.get());
    filtered.AddRequiredName("leg");
    ASSERT_TRUE(filtered.BuildVolumesFromData(block.data(), block.size()));
    ASSERT_EQ(filtered.GetVolumes().size(), 2u);
    EXPECT_EQ(filtered.GetVolumes()[0]->GetVolumeKind(), 1);
    EXPECT_EQ(filtered.GetVolumes()[1]->GetVolumeKind(), 33);
    filtered.Shutdown(entity.get());
}

TEST_F(AttachedObjectFixture, RecordsWithoutAKnownShapeOrWithBadOffsetsMakeNothing)
{
    BodyShapeWriter writer;
    writer.Add(1, 5, 0.1f, 0.0f, "sector");
    writer.Add(1, BodyShapeBlock::kSphere, 0.1f, 0.0f, "damaged");
    writer.Add(1, BodyShapeBlock::kSphere, 0.2f, 0.0f, "whole");
    block = writer.Build();
    BodyShapeWriter::Patch(block, BodyShapeWriter::RecordOffset(1) + 8, 1 << 24);
    ASSERT_TRUE(component->BuildVolumesFromData(block.data(), block.size()));
    ASSERT_EQ(component->GetVolumes().size(), 1u);
    EXPECT_FLOAT_EQ(component->GetVolumes()[0]->GetShape().params.sphere.radius, 0.2f);
}

TEST_F(AttachedObjectFixture, AProxyRecordMakesTheProxyOnce)
{
    BodyShapeWriter writer;
    writer.Add(16, BodyShapeBlock::kCapsule, 0.4f, 0.9f);
    Build(writer);
    EXPECT_TRUE(component->GetVolumes().empty());
    CharacterProxy* proxy = component->GetProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_FLOAT_EQ(proxy->shapeOffset.y, 1.3f);
    EXPECT_FLOAT_EQ(proxy->mass, 100.0f) << "no character: the default weight";
    EXPECT_EQ(component->CreateProxy(proxy->shape, Vector3{}, 5.0f), nullptr);
    EXPECT_EQ(component->GetProxy(), proxy);
}

TEST_F(AttachedObjectFixture, TheLowestSetMassSlotGivesTheProxyMass)
{
    ShapeDesc capsule;
    capsule.SetCapsule(0.4f, 0.9f, 255);
    CharacterProxy* proxy = component->CreateProxy(capsule, Vector3{}, 100.0f);
    ASSERT_NE(proxy, nullptr);
    proxy->flags = 0;
    component->SetProxyMassOverride(2, 20.0f);
    component->SetProxyMassOverride(0, 5.0f);
    EXPECT_FLOAT_EQ(proxy->mass, 5.0f);
    EXPECT_NE(proxy->flags & CharacterProxy::kRebuildPending, 0u);
    component->ClearProxyMassOverride(0);
    EXPECT_FLOAT_EQ(proxy->mass, 20.0f);
    component->ClearProxyMassOverride(2);
    EXPECT_FLOAT_EQ(proxy->mass, 100.0f);
    EXPECT_DEATH(component->SetProxyMassOverride(4, 1.0f), "mass override slot");
}

// ---- Layers, names, attachments ----

TEST_F(AttachedObjectFixture, LayerSwitchesReachNewObjectsAndChildren)
{
    component->SetLayerEnabled(5, false);
    AttachedCollisionObject* volume = component->CreateObject(Sphere(0.5f), ShapeChildProperties{}, 1);
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(volume->IsLayerEnabled(5));

    AttachedObjectComponent child;
    child.SetEntity(entity.get());
    component->AddChild(&child);
    AttachedCollisionObject* childVolume = child.CreateObject(Sphere(0.5f), ShapeChildProperties{}, 1);
    // State bit 0 switches layer 1 of the whole hierarchy; bit 4 switches nothing.
    component->OnEntityStateBit(EntityStateChange{0, 0, 0});
    EXPECT_FALSE(volume->IsLayerEnabled(1));
    EXPECT_FALSE(childVolume->IsLayerEnabled(1));
    const uint32_t before = component->GetDisabledLayers();
    component->OnEntityStateBit(EntityStateChange{4, 0, 0});
    EXPECT_EQ(component->GetDisabledLayers(), before);
    EXPECT_DEATH(component->SetLayerEnabled(19, false), "collision layer");
    component->RemoveChild(&child);
    EXPECT_EQ(child.GetParent(), nullptr);
    child.Shutdown(entity.get());
}

TEST_F(AttachedObjectFixture, AComponentNeverBecomesAChildOfItselfOrOfItsOwnChildren)
{
    AttachedObjectComponent child;
    AttachedObjectComponent grandchild;
    AttachedObjectComponent other;
    EXPECT_FALSE(component->AddChild(component.get()));
    ASSERT_TRUE(component->AddChild(&child));
    ASSERT_TRUE(child.AddChild(&grandchild));
    EXPECT_TRUE(component->AddChild(&child)) << "already its child: kept once";
    EXPECT_EQ(component->GetChildren().size(), 1u);
    EXPECT_FALSE(grandchild.AddChild(component.get()));
    EXPECT_FALSE(child.AddChild(component.get()));
    EXPECT_EQ(component->GetParent(), nullptr);
    // Every search and switch still ends.
    component->SetLayerEnabled(2, false);
    EXPECT_NE(grandchild.GetDisabledLayers() & (1u << 2), 0u);
    EXPECT_EQ(component->FindEntriesByName("none", nullptr, 0), 0u);
    // A child taken by another parent leaves the first one's list.
    ASSERT_TRUE(other.AddChild(&grandchild));
    EXPECT_TRUE(child.GetChildren().empty());
    EXPECT_EQ(grandchild.GetParent(), &other);
    other.RemoveChild(&grandchild);
    component->RemoveChild(&child);
}

// Compound arrays come from the shared heap: a C-heap allocator stands in for the test.
class CompoundHeapScope {
public:
    CompoundHeapScope() : m_previous(GetDefaultSharedAllocator()) { SetDefaultSharedAllocator(&m_heap); }
    ~CompoundHeapScope() { SetDefaultSharedAllocator(m_previous); }

private:
    Allocator* m_previous;
    MallocAllocator m_heap;
};

TEST_F(AttachedObjectFixture, CompoundEntriesMakeOneChildEachWithACopyOfTheParameters)
{
    CompoundHeapScope scope;
    CompoundShapeEntry entries[2];
    entries[0].shape = Sphere(0.25f);
    entries[0].position = Vector3{0, 1, 0};
    entries[1].shape.SetCapsule(0.1f, 0.4f, 255);
    ShapeChildProperties parameters;
    parameters.filter.collideWith = 0x10000;
    parameters.surfaceId = 12;
    ShapeDesc empty;
    empty.SetEmptyCompound();
    AttachedCollisionObject* volume = component->CreateObjectAt(empty, parameters, 4, Vector3{}, Vector3{}, entries, 2);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetVolumeKind(), 4);
    const ShapeDesc& shape = volume->GetShape();
    ASSERT_EQ(shape.kind, ShapeDescKind::Compound);
    ASSERT_EQ(shape.params.compound.count, 2);
    EXPECT_EQ(shape.PartChildren()[0].kind, PartShapeDesc::kSphere);
    EXPECT_FLOAT_EQ(shape.PartChildren()[0].position[1], 1.0f);
    EXPECT_EQ(shape.PartChildren()[1].kind, PartShapeDesc::kCapsule);
    EXPECT_EQ(shape.PartChildren()[1].childSurfaceAttribute, 1u);
    EXPECT_EQ(volume->GetChildSurfaceId(1), 12u);
    EXPECT_EQ(volume->GetChildFilter(0).collideWith, 0x10000u);

    // Without entries the shape stays as given.
    AttachedCollisionObject* plain = component->CreateObjectAt(Sphere(0.5f), parameters, 4, Vector3{}, Vector3{});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetShape().kind, ShapeDescKind::Sphere);
    component->RemoveObject(volume);  // the arrays go back while the heap stands
}

TEST_F(AttachedObjectFixture, NameSearchesCountEverythingAndWriteWhatFits)
{
    AttachedObjectComponent child;
    child.SetEntity(entity.get());
    component->AddChild(&child);
    AttachedCollisionObject* a = component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    AttachedCollisionObject* b = child.CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    for (int i = 0; i < 2; ++i)
        component->AddNamedEntry(a, "hand");
    for (int i = 0; i < 3; ++i)
        child.AddNamedEntry(b, "hand");
    EXPECT_EQ(component->FindEntriesByName("hand", nullptr, 0), 5u);
    AttachedCollisionObject* out[2] = {};
    EXPECT_EQ(component->FindEntriesByName("hand", out, 2), 2u);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], a);
    AttachedCollisionObject* kinds[8] = {};
    EXPECT_EQ(component->CollectObjectsByKind(1, kinds, 8), 2u);
    EXPECT_EQ(kinds[1], b);
    component->RemoveChild(&child);
    child.Shutdown(entity.get());
}

TEST_F(AttachedObjectFixture, CancellingRemovesOnlyTheFirstAttachment)
{
    AttachedCollisionObject* volume = component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    component->AttachObject(volume, Vector3{1, 0, 0}, Vector3{});
    component->AttachObject(volume, Vector3{2, 0, 0}, Vector3{});
    EXPECT_TRUE(component->CancelPendingAttach(volume));
    BlendedAttachment left;
    ASSERT_TRUE(component->FindAttachment(volume, &left));
    EXPECT_FLOAT_EQ(left.offset.x, 2.0f);
    EXPECT_TRUE(component->CancelPendingAttach(volume));
    EXPECT_FALSE(component->CancelPendingAttach(volume));
}

TEST_F(AttachedObjectFixture, ShutdownHandsEveryObjectBackForDeferredRemoval)
{
    component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    component->CreateQuery(Sphere(0.1f), ShapeChildProperties{});
    EXPECT_EQ(queries.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 1u);
    component->Shutdown(entity.get());
    EXPECT_TRUE(component->GetVolumes().empty());
    EXPECT_TRUE(component->GetQueries().empty());
    queries.DrainReleaseQueue();
    EXPECT_EQ(queries.GetPool(CollisionQueryManager::kAttachedPool).LiveCount(), 0u);
    EXPECT_EQ(queries.GetPool(CollisionQueryManager::kDeferredPool).LiveCount(), 0u);
}

// ---- Placement ----

// Bones "a" at (0, 1, 0) and "b" at (0, 1, d) in model space, identity bases.
class PlacementFixture : public AttachedObjectFixture {
protected:
    void Pose(float distance)
    {
        matrices[0] = Matrix44::Identity();
        matrices[0].m[3][1] = 1.0f;
        matrices[1] = Matrix44::Identity();
        matrices[1].m[3][1] = 1.0f;
        matrices[1].m[3][2] = distance;
        binding.SetBonePose(names, matrices, 2);
        component->SetBoneSource(&binding);
    }

    const char* names[2] = {"a", "b"};
    Matrix44 matrices[2];
    CharacterAnimationBinding binding;
};

TEST_F(PlacementFixture, ASingleBonePlacesTheOffsetInTheBonesFrame)
{
    Pose(1.0f);
    AttachedCollisionObject* volume = component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    component->AttachToBones(volume, "", "b", nullptr, Vector3{0.5f, 0, 0}, Vector3{}, false, 0.0f);
    component->Update();
    const Vector3 at = volume->GetWorldPosition().local;
    EXPECT_FLOAT_EQ(at.x, 0.5f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    // An unknown bone follows the entity origin.
    AttachedCollisionObject* lost = component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    component->AttachToBones(lost, "", "nothing", nullptr, Vector3{0, 2, 0}, Vector3{}, false, 0.0f);
    component->Update();
    EXPECT_FLOAT_EQ(lost->GetWorldPosition().local.y, 2.0f);
}

TEST_F(PlacementFixture, BlendWeightsAreClampedToTheBones)
{
    Pose(1.0f);
    struct Case {
        float weight;
        float z;
    };
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}}) {
        AttachedCollisionObject* volume = component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
        component->AttachToBones(volume, "", "a", "b", Vector3{}, Vector3{}, true, c.weight);
        component->Update();
        EXPECT_FLOAT_EQ(volume->GetWorldPosition().local.z, c.z) << c.weight;
        EXPECT_FLOAT_EQ(volume->GetWorldPosition().local.y, 1.0f);
    }
}

TEST_F(PlacementFixture, ChainsCoverTheBonesWithEvenlySpacedLinks)
{
    struct Case {
        float distance;
        float radius;
        uint32_t links;
    };
    // A radius of 0 used to divide the distance by zero; it now gives one link.
    for (const Case& c : {Case{1.0f, 0.25f, 5}, Case{100.0f, 0.25f, 64}, Case{0.0f, 0.25f, 1}, Case{1.0f, 0.0f, 1}}) {
        Pose(c.distance);
        AttachedCollisionObject* volume = component->CreateObject(Sphere(c.radius), ShapeChildProperties{}, 7);
        component->AttachToBones(volume, "", "a", "b", Vector3{}, Vector3{}, false, 0.0f);
        component->Update();
        ASSERT_EQ(volume->GetChildCount(2), c.links) << c.distance;
        for (uint32_t i = 0; i < c.links; ++i) {
            const float expected = c.links == 1 ? 0.0f : c.distance * static_cast<float>(i) / static_cast<float>(c.links - 1);
            EXPECT_NEAR(volume->GetChild(2, i)->GetWorldPosition().local.z, expected, 1e-4f) << i;
        }
        // Coming closer drops the links beyond the new count.
        Pose(0.0f);
        component->Update();
        EXPECT_EQ(volume->GetChildCount(2), 1u);
        component->RemoveObject(volume);
    }
}

TEST_F(PlacementFixture, PausedVolumesWaitWhileALayerIsOff)
{
    OpenTables();
    Pose(1.0f);
    AttachedCollisionObject* volume = component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 13);
    ASSERT_NE(volume->GetActivationFlags() & AttachedCollisionObject::kPausesWhileDisabled, 0u);
    component->AttachToBones(volume, "", "b", nullptr, Vector3{}, Vector3{}, false, 0.0f);
    volume->SetLayerEnabled(3, false);
    component->Update();
    EXPECT_FLOAT_EQ(volume->GetWorldPosition().local.z, 0.0f);
    volume->SetLayerEnabled(3, true);
    component->Update();
    EXPECT_FLOAT_EQ(volume->GetWorldPosition().local.z, 1.0f);
}

TEST_F(PlacementFixture, TeleportsCommitAndReasonTwoPlacesFirst)
{
    Pose(1.0f);
    AttachedCollisionObject* volume = component->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    component->AttachToBones(volume, "", "b", nullptr, Vector3{}, Vector3{}, false, 0.0f);
    component->OnBodyEvent(0);
    EXPECT_FLOAT_EQ(volume->GetWorldPosition().local.z, 0.0f) << "reason 0 does not place";
    component->OnBodyEvent(2);
    EXPECT_FLOAT_EQ(volume->GetWorldPosition().local.z, 1.0f);
    EXPECT_FLOAT_EQ(volume->GetPreviousPosition().local.z, 1.0f) << "the jump is committed";
}

TEST_F(PlacementFixture, QueryBodiesMoveOnlyWhenTheirPlaceChanged)
{
    Pose(1.0f);
    DeferredBody* query = component->CreateQuery(Sphere(0.1f), ShapeChildProperties{});
    component->AttachQuery(query, &binding, "b", Vector3{}, Vector3{});
    query->SetFlags(0);
    component->UpdateObjectAttachments(false);
    EXPECT_NE(query->GetFlags() & DeferredBody::kMovePending, 0u);
    EXPECT_FLOAT_EQ(query->GetWorldPosition().local.z, 1.0f);
    query->SetFlags(0);
    component->UpdateObjectAttachments(true);
    EXPECT_EQ(query->GetFlags() & DeferredBody::kMovePending, 0u) << "the same place: not marked";
}

TEST(AttachedObjectManagerTest, TrackingKeepsEachComponentOnce)
{
    static const ComponentTypeInfo info{"AttachedObjectComponent", 16, 0, 0, 0};
    AttachedObjectComponentManager manager(info);
    AttachedObjectComponent a;
    AttachedObjectComponent b;
    manager.Track(&a, true);
    manager.Track(&b, true);
    manager.Track(&a, true);
    EXPECT_EQ(manager.GetTracked().size(), 2u);
    manager.Track(&a, false);
    ASSERT_EQ(manager.GetTracked().size(), 1u);
    EXPECT_EQ(manager.GetTracked()[0], &b);
    manager.Track(&b, false);
    EXPECT_EQ(manager.GetTracked().capacity(), 0u) << "an empty list frees its storage";
}

}  // namespace

namespace {

TEST_F(PlacementFixture, TheLiveListHoldsComponentsWithAttachmentsAndPlaceAllPlacesThem)
{
    static const ComponentTypeInfo info{"AttachedObjectComponent", 16, 1023, 15, 0};
    AttachedObjectComponentManager manager(info);
    ASSERT_TRUE(manager.Initialize());
    auto* placed = static_cast<AttachedObjectComponent*>(manager.CreateComponent(0x101));
    ASSERT_NE(placed, nullptr);
    placed->SetEntity(entity.get());
    placed->SetBoneSource(&binding);
    Pose(1.0f);
    manager.Unlist(placed);
    EXPECT_EQ(manager.GetLiveList().Size(), 0u);
    // The first attachment brings the component back.
    AttachedCollisionObject* volume = placed->CreateObject(Sphere(0.1f), ShapeChildProperties{}, 1);
    placed->AttachToBones(volume, "", "b", nullptr, Vector3{}, Vector3{}, false, 0.0f);
    EXPECT_EQ(manager.GetLiveList().Size(), 1u);
    manager.PlaceAll();
    EXPECT_FLOAT_EQ(volume->GetWorldPosition().local.z, 1.0f);
    placed->Shutdown(entity.get());
    manager.Release();
}

}  // namespace

namespace {

// A list of texts inside a record: item offsets count from the list, texts follow the list.
void PutTextList(std::vector<uint8_t>& record, uint32_t pairAt, uint32_t listAt, const std::vector<std::string>& texts)
{
    const auto put = [&record](uint32_t at, uint32_t value) { std::memcpy(record.data() + at, &value, 4); };
    put(pairAt, listAt);
    put(pairAt + 4, static_cast<uint32_t>(texts.size()));
    uint32_t textAt = listAt + 4 * static_cast<uint32_t>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        put(listAt + 4 * static_cast<uint32_t>(i), textAt - listAt);
        std::memcpy(record.data() + textAt, texts[i].c_str(), texts[i].size() + 1);
        textAt += static_cast<uint32_t>(texts[i].size()) + 1;
    }
}

TEST_F(AttachedObjectFixture, TheCharacterRowPicksTheVariantRowAndTheNameFilters)
{
    ASSERT_TRUE(tables.Open({26, 482, 1214}));
    TableWriter characters(1);
    std::vector<uint8_t> character(400, 0);
    const uint32_t words[][2] = {{3 * 4, 9}, {4 * 4, 2}, {74 * 4, 3}};
    for (const auto& w : words)
        std::memcpy(character.data() + w[0], &w[1], 4);
    characters.AddRow({5}, character);
    ASSERT_TRUE(tables.Fill(26, characters));
    TableWriter variants(2);
    variants.AddRow({9, 2}, std::vector<uint8_t>(200, 0));
    ASSERT_TRUE(tables.Fill(482, variants));
    TableWriter filters(1);
    std::vector<uint8_t> filter(200, 0);
    PutTextList(filter, 8, 40, {"guard", "x1", "x2", "x3", "pad"});  // the fifth is not taken
    PutTextList(filter, 16, 120, {"leg"});
    filter[24] = 0;
    filters.AddRow({3}, filter);
    ASSERT_TRUE(tables.Fill(1214, filters));

    OriginRows rows;
    rows.rows[kRowTable26] = FindTableRow(26, 5);
    ASSERT_NE(rows.rows[kRowTable26], nullptr);
    ASSERT_TRUE(component->Initialize(ComponentBuildContext{entity.get(), nullptr, &rows}));
    EXPECT_EQ(component->GetVariantRow(), FindTableRowByPair(482, 9, 2));

    // "guard" is excluded, "leg" required: of the guard records only "leg_pad" is built.
    BodyShapeWriter writer;
    writer.Add(7, BodyShapeBlock::kSphere, 0.1f, 0.0f, "leg_guard", "leg");
    writer.Add(7, BodyShapeBlock::kSphere, 0.1f, 0.0f, "arm_pad", "arm");
    writer.Add(7, BodyShapeBlock::kSphere, 0.1f, 0.0f, "leg_pad", "leg");
    Build(writer);
    ASSERT_EQ(component->GetVolumes().size(), 1u);
    AttachedCollisionObject* found = nullptr;
    EXPECT_EQ(component->FindEntriesByName("leg_pad", &found, 1), 1u);
}

// Links that only say which character an entity's combat side holds.
class CharacterIdLinks final : public AttachedObjectLinks {
public:
    explicit CharacterIdLinks(uint32_t id) : m_id(id) {}
    CharacterAnimationBinding* GetBoneSource(Entity&) override { return nullptr; }
    bool AddBodyListener(Entity&, CharacterBodyListener*) override { return false; }
    void RemoveBodyListener(Entity&, CharacterBodyListener*) override {}
    bool GetCharacterWeight(Entity&, float*) override { return false; }
    void RegisterVolume(AttachedObjectComponent&, AttachedCollisionObject*, const BodyShapeData&,
                        const BodyShapeRecord&, const BodyShapeSubEntry&, int32_t, const char*) override
    {
    }
    uint32_t GetCharacterId(Entity&) override { return m_id; }

private:
    uint32_t m_id;
};

TEST_F(AttachedObjectFixture, TheProxyClassFlagComesFromTheCharactersClassRow)
{
    ASSERT_TRUE(tables.Open({26, 224}));
    TableWriter characters(1);
    for (uint32_t id : {5u, 6u}) {
        std::vector<uint8_t> character(200, 0);
        const uint32_t classId = id == 5 ? 8 : 9;
        std::memcpy(character.data() + 15 * 4, &classId, 4);
        characters.AddRow({id}, character);
    }
    ASSERT_TRUE(tables.Fill(26, characters));
    TableWriter classes(1);
    std::vector<uint8_t> flagged(32, 0);
    flagged[16] = 1;
    classes.AddRow({8}, flagged);
    classes.AddRow({9}, std::vector<uint8_t>(32, 0));
    ASSERT_TRUE(tables.Fill(224, classes));

    EXPECT_FALSE(component->ReadProxyClassFlag()) << "no combat side";
    struct Case {
        uint32_t characterId;
        bool flag;
    };
    for (const Case c : {Case{5, true}, Case{6, false}, Case{7, false}, Case{0, false}}) {
        CharacterIdLinks links(c.characterId);
        g_attachedObjectLinks = &links;
        EXPECT_EQ(component->ReadProxyClassFlag(), c.flag) << "character " << c.characterId;
        g_attachedObjectLinks = nullptr;
    }
}

}  // namespace
