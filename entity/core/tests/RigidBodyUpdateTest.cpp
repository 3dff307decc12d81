#include <gtest/gtest.h>

#include "entity/core/ComponentManagerSet.h"
#include "entity/core/RigidBodyComponent.h"
#include "entity/core/RigidBodyComponentManager.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "physics/MultiPartBody.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

constexpr uint32_t kRigidImpactRow = 4;
constexpr float kRigidImpactThreshold = 30.0f;

class RigidBodyUpdateTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {int32_t(RigidBodyComponent::kImpactTable)};
        EntityFixture::SetUp();
        TableWriter impacts(1);
        impacts.AddRow({kRigidImpactRow}, TableWriter::Record({0, 0, FloatBits(kRigidImpactThreshold)}));
        Fill(RigidBodyComponent::kImpactTable, impacts);
        g_playerController = CreateWorldObject<PlayerController>();
        g_partySystem = CreateWorldObject<PartySystem>();
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
        player = manager->CreateEntityNow(FreeRequest());
        ASSERT_NE(player, nullptr);
        g_playerController->controlledEntityId = player->GetId();
        g_partySystem->AddMember(1, player->GetId());
        declaring.declare = {g_componentTypeIndex<RigidBodyComponent>};
    }
    void TearDown() override
    {
        for (MultiPartBody* body : bodies) {
            body->Release();
        }
        DestroyWorldObject(g_placedObjectRegistry);
        g_placedObjectRegistry = nullptr;
        DestroyWorldObject(g_partySystem);
        g_partySystem = nullptr;
        DestroyWorldObject(g_playerController);
        g_playerController = nullptr;
        EntityFixture::TearDown();
    }

    // An entity the manager updates, with one body at `x` metres from the player along x.
    RigidBodyComponent* CreateWithBody(float x, Entity** out = nullptr)
    {
        Entity* entity = manager->CreateEntityNow(FreeRequest());
        EXPECT_NE(entity, nullptr);
        entity->SetFlags(RigidBodyComponentManager::kUpdatedEntityFlag);
        auto* rigid = entity->Get<RigidBodyComponent>();
        EXPECT_NE(rigid, nullptr);
        auto* body = new MultiPartBody;
        bodies.push_back(body);
        player->GetWorldPosition(&body->position);
        body->position.local.x += x;
        rigid->AddBody(body);
        if (out != nullptr) {
            *out = entity;
        }
        return rigid;
    }
    // Moves an entity `dx`, `dy` metres from its spawn place.
    static void Move(Entity* entity, float dx, float dy)
    {
        WorldPosition at;
        entity->GetWorldPosition(&at);
        at.local.x += dx;
        at.local.y += dy;
        entity->SetWorldPosition(at);
    }
    Entity* AddMember(float x)
    {
        declaring.declare = {};
        Entity* member = manager->CreateEntityNow(FreeRequest());
        declaring.declare = {g_componentTypeIndex<RigidBodyComponent>};
        Move(member, x, 0.0f);
        g_partySystem->AddMember(2, member->GetId());
        return member;
    }
    ::RigidBodyComponentManager& Manager() { return manager->GetComponentManagers().RigidBodyComponentManager(); }

    Entity* player = nullptr;
    std::vector<MultiPartBody*> bodies;
};

TEST_F(RigidBodyUpdateTest, PhysicsIsOnWithinThePartysReachPlusTheMargin)
{
    AddMember(6.0f);
    RigidBodyComponent* within = CreateWithBody(10.0f);
    RigidBodyComponent* beyond = CreateWithBody(12.0f);
    RigidBodyComponent* far = CreateWithBody(12.0f);
    far->farRange = true;
    RigidBodyComponent* always = CreateWithBody(12.0f);
    always->alwaysActive = true;
    Manager().UpdateAll(0.1f, 5.0f);
    const uint32_t layer = RigidBodyComponent::kActivationLayer;
    EXPECT_TRUE(within->GetBody(0)->IsLayerEnabled(layer)) << "10 m inside 6 + 5";
    EXPECT_FALSE(beyond->GetBody(0)->IsLayerEnabled(layer)) << "12 m outside 6 + 5";
    EXPECT_TRUE(far->GetBody(0)->IsLayerEnabled(layer)) << "far range leaves the layer alone";
    EXPECT_TRUE(always->GetBody(0)->IsLayerEnabled(layer)) << "always active leaves the layer alone";
    EXPECT_FLOAT_EQ(within->age, 0.1f);

    // Without a controlled character nothing is updated.
    g_playerController->controlledEntityId = 0;
    Manager().UpdateAll(0.1f, 5.0f);
    EXPECT_FLOAT_EQ(within->age, 0.1f);
}

TEST_F(RigidBodyUpdateTest, DriftingTooFarHorizontallyDestroysTheEntityAndFlagsItsPlacedObject)
{
    struct Case {
        const char* what;
        bool placed;
        bool farRange;
        float dx;
        float dy;
        bool destroyed;
    };
    const Case cases[] = {
        {"placed, 7 m", true, false, 7.0f, 0.0f, false},
        {"placed, 9 m", true, false, 9.0f, 0.0f, true},
        {"placed, far range, 9 m", true, true, 9.0f, 0.0f, false},
        {"placed, far range, 101 m", true, true, 101.0f, 0.0f, true},
        {"spawn place, 9 m", false, false, 9.0f, 0.0f, true},
        {"spawn place, 50 m up only", false, false, 0.0f, 50.0f, false},
    };
    uint32_t layoutId = 500;
    for (const Case& c : cases) {
        Entity* entity = nullptr;
        RigidBodyComponent* rigid = CreateWithBody(0.0f, &entity);
        ASSERT_NE(rigid, nullptr) << c.what;
        rigid->farRange = c.farRange;
        if (c.placed) {
            PlacedObjectPart part;
            entity->GetWorldPosition(&part.position);
            g_placedObjectRegistry->SetMainPart(++layoutId, part);
            entity->layoutId = layoutId;
        }
        Move(entity, c.dx, c.dy);
        const EntityId id = entity->GetId();
        Manager().UpdateAll(0.1f, 5.0f);
        RunUpdate();
        EXPECT_EQ(manager->FindEntity(id) == nullptr, c.destroyed) << c.what;
        if (c.placed) {
            EXPECT_EQ(g_placedObjectRegistry->GetObjectFlags(layoutId) == RigidBodyComponent::kDriftedObjectFlag, c.destroyed)
                << c.what;
        }
        if (!c.destroyed) {
            manager->DestroyEntityNow(entity);
        }
    }
}

TEST_F(RigidBodyUpdateTest, ImpactsSoundFromTheRowThresholdAfterTheFirstSecond)
{
    RigidBodyComponent* rigid = CreateWithBody(0.0f);
    rigid->impactRowId = kRigidImpactRow;
    struct Case {
        const char* what;
        float age;
        int32_t row;
        float impulse;
        bool sounds;
    };
    const Case cases[] = {
        {"younger than a second", 0.9f, kRigidImpactRow, 100.0f, false},
        {"below the threshold", 1.0f, kRigidImpactRow, 29.9f, false},
        {"at the threshold", 1.0f, kRigidImpactRow, kRigidImpactThreshold, true},
        {"no such row", 2.0f, kRigidImpactRow + 1, 100.0f, false},
    };
    for (const Case& c : cases) {
        rigid->age = c.age;
        rigid->impactRowId = c.row;
        EXPECT_EQ(rigid->ShouldPlayImpactSound(c.impulse), c.sounds) << c.what;
    }
}

TEST_F(RigidBodyUpdateTest, ABoneBoundBodyIsLetGoAtAgeFive)
{
    RigidBodyComponent* rigid = CreateWithBody(0.0f);
    auto* loose = new MultiPartBody;
    bodies.push_back(loose);
    player->GetWorldPosition(&loose->position);
    ASSERT_TRUE(rigid->AddBody(loose));
    MultiPartBody* bound = rigid->GetBody(0);
    rigid->MarkBoneBound(bound);
    rigid->age = 4.9f;
    Manager().UpdateAll(0.05f, 5.0f);
    EXPECT_EQ(rigid->GetBodyCount(), 2u) << "4.9 s: still bound";
    rigid->age = RigidBodyComponent::kBoneBindingLife;
    Manager().UpdateAll(0.05f, 5.0f);
    ASSERT_EQ(rigid->GetBodyCount(), 1u);
    EXPECT_EQ(rigid->GetBody(0), loose) << "the unbound body stays";
    EXPECT_FALSE(bound->IsLayerEnabled(0)) << "the released body's layer 0 is off";
}

TEST_F(RigidBodyUpdateTest, StateBitsAndScaleReachEveryBodyAndLaterOnes)
{
    Entity* entity = nullptr;
    RigidBodyComponent* rigid = CreateWithBody(0.0f, &entity);
    struct Case {
        uint32_t bit;
        uint32_t layer;
    };
    for (const Case& c : {Case{0, 1}, {3, 11}, {9, 14}}) {
        entity->SetStateFlag(c.bit, false);
        EXPECT_FALSE(rigid->GetBody(0)->IsLayerEnabled(c.layer)) << "bit " << c.bit;
    }
    entity->SetStateFlag(5, false);
    EXPECT_EQ(rigid->GetDisabledLayers(), (1u << 1) | (1u << 11) | (1u << 14)) << "bit 5 switches nothing";
    auto* later = new MultiPartBody;
    bodies.push_back(later);
    ASSERT_TRUE(rigid->AddBody(later));
    EXPECT_FALSE(later->IsLayerEnabled(11)) << "a later body takes the switched-off layers";
    entity->SetStateFlag(3, true);
    EXPECT_TRUE(rigid->GetBody(0)->IsLayerEnabled(11));
    EXPECT_TRUE(later->IsLayerEnabled(11));

    rigid->OnScaleChanged(2, 3.0f);
    EXPECT_FLOAT_EQ(later->GetScale(), 1.0f) << "mode 2 is ignored";
    rigid->OnScaleChanged(0, 3.0f);
    EXPECT_FLOAT_EQ(later->GetScale(), 3.0f);
}

TEST_F(RigidBodyUpdateTest, RowElevenAndKindThreeEntitiesNeedRigidBodies)
{
    struct Case {
        uint32_t originId;
        uint32_t flags;
        bool needed;
    };
    for (const Case& c : {Case{RigidBodyComponentManager::kBodyRow, 0, true}, {kPropRow, 0, false},
                          {(3u << 24) | 9, 0, true}, {(3u << 24) | 9, RigidBodyComponentManager::kNoBodyCreationFlag, false}}) {
        EntityCreateInfo request;
        request.originId = c.originId;
        request.creationFlags = c.flags;
        ComponentMask mask;
        Manager().DeclareComponentTypes(mask, request, OriginRows{});
        EXPECT_EQ(mask.Test(g_componentTypeIndex<RigidBodyComponent>), c.needed) << std::hex << c.originId;
    }
}

}  // namespace
