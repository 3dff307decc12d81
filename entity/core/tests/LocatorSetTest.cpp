#include "entity/core/LocatorSet.h"

#include <gtest/gtest.h>

#include "render/LocatorSkeletonSource.h"
#include "tools/content/TestTableSet.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DeltaTimer.h"

namespace {

// A skeleton source with one bone ("hand", index 0) placed at (0, 1, 0); counts its queries.
class CountingSource final : public LocatorSkeletonSource {
public:
    int32_t FindBoneIndex(const char* name) const override { return std::string(name) == "hand" ? 0 : -1; }
    bool GetBoneTransformA(int32_t bone, Matrix44* out) const override
    {
        ++queries;
        if (bone != 0) {
            return false;
        }
        *out = Matrix44::Identity();
        out->SetTranslation(Vector3{0.0f, 1.0f, 0.0f});
        return true;
    }
    bool GetBoneTransformB(int32_t bone, Matrix44* out) const override
    {
        *out = Matrix44::Identity();
        out->SetTranslation(Vector3{0.0f, 0.0f, 5.0f});
        return bone == 0;
    }
    float GetHeight() const override { return 2.0f; }
    mutable int queries = 0;
};

// Table 213 with rows 1000 to 1599 (row position = id - 1000); ids 1001 and 1002 raise by height.
class LocatorSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({213, 482}));
        TableWriter writer(1);
        for (uint32_t id = 1000; id < 1600; ++id) {
            const uint32_t raise = id == 1001 || id == 1002 ? 0x100u : 0u;
            writer.AddRow({id}, TableWriter::Record({id, 0, 0, raise}));
        }
        ASSERT_TRUE(tables.Fill(213, writer));
    }

    Vector3 TranslationA(const LocatorRecord* record) const
    {
        return Vector3{record->transformA.m[3][0], record->transformA.m[3][1], record->transformA.m[3][2]};
    }

    TestTableSet tables;
    CountingSource source;
    LocatorSet set;
};

TEST_F(LocatorSetTest, AbsentLocatorsAndIdsWithoutARowAreNotFound)
{
    EXPECT_EQ(set.Find(1011), nullptr);
    ASSERT_TRUE(set.Add(1011, &source, "hand", Vector3{1, 0, 0}, Vector3{}));
    EXPECT_EQ(set.Find(1012), nullptr);
    EXPECT_FALSE(set.Add(42, &source, "hand", Vector3{}, Vector3{})) << "no row in table 213";
    EXPECT_EQ(set.Find(42), nullptr);
}

TEST_F(LocatorSetTest, TransformAIsComputedOncePerFrameFromTheBoneAndTheHeight)
{
    ASSERT_TRUE(set.Add(1001, &source, "hand", Vector3{1, 0.5f, 0}, Vector3{}));
    const LocatorRecord* record = set.Find(1001);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(TranslationA(record).x, 1.0f);
    EXPECT_FLOAT_EQ(TranslationA(record).y, 2.0f + 0.5f + 1.0f) << "height, offset and bone";
    set.Find(1001);
    EXPECT_EQ(source.queries, 1) << "the second lookup uses the cached transform";
    set.ClearComputed();
    set.Find(1001);
    EXPECT_EQ(source.queries, 2);
    ASSERT_TRUE(set.Add(1020, &source, "missing", Vector3{0, 0, 3}, Vector3{}));
    EXPECT_FLOAT_EQ(TranslationA(set.Find(1020)).z, 3.0f) << "a bone that is not there is the identity";
    const LocatorRecord* withB = set.FindWithTransformB(1001);
    EXPECT_FLOAT_EQ(withB->transformB.m[3][1], 0.5f) << "transform B has no height";
    EXPECT_FLOAT_EQ(withB->transformB.m[3][2], 5.0f);
}

TEST_F(LocatorSetTest, RemovalSwapsInTheLastRecordWhichIsStillFound)
{
    ASSERT_TRUE(set.Add(1010, &source, "hand", Vector3{1, 0, 0}, Vector3{}));
    ASSERT_TRUE(set.Add(1011, &source, "hand", Vector3{2, 0, 0}, Vector3{}));
    ASSERT_TRUE(set.Add(1012, &source, "hand", Vector3{3, 0, 0}, Vector3{}));
    EXPECT_FALSE(set.Remove(1010, &source, 1)) << "another bone: nothing removed";
    ASSERT_TRUE(set.Remove(1010, &source, 0));
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(set.Find(1010), nullptr);
    const LocatorRecord* moved = set.Find(1012);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved, set.GetRecord(0)) << "the last record took the freed slot";
    EXPECT_FLOAT_EQ(TranslationA(moved).x, 3.0f);
    ASSERT_NE(set.Find(1011), nullptr);
}

TEST_F(LocatorSetTest, ReplacingKeepsTheSlotAndAssignCopiesEverything)
{
    ASSERT_TRUE(set.Add(1002, &source, "hand", Vector3{1, 0, 0}, Vector3{}));
    ASSERT_TRUE(set.AddOrReplace(1002, &source, 0, true));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetRecord(0)->raiseByHeight, 1) << "the raise byte comes from the row";
    EXPECT_FLOAT_EQ(set.GetRecord(0)->offset.x, 0.0f);
    ASSERT_TRUE(set.AddOrReplace(1003, nullptr, -1, true));
    EXPECT_EQ(set.GetCount(), 2u);
    LocatorSet copy;
    CountingSource other;
    copy.Assign(set, &other);
    EXPECT_EQ(copy.GetCount(), 2u);
    ASSERT_NE(copy.Find(1003), nullptr);
    EXPECT_EQ(copy.Find(1003)->source, &other);
}

TEST_F(LocatorSetTest, RowsPastTheMapAndA256thRecordAreRefused)
{
    EXPECT_FALSE(set.Add(1000 + 456, &source, "hand", Vector3{}, Vector3{})) << "row position 456 has no map entry";
    EXPECT_EQ(set.Find(1000 + 456), nullptr);
    EXPECT_EQ(set.GetSlotOfRow(500), LocatorSet::kNoSlot);
    for (uint32_t i = 0; i < LocatorSet::kMaxRecords; ++i) {
        ASSERT_TRUE(set.Add(static_cast<int32_t>(1000 + i), &source, "hand", Vector3{}, Vector3{})) << i;
    }
    EXPECT_FALSE(set.Add(1000 + 255, &source, "hand", Vector3{}, Vector3{})) << "a 256th record has no slot number";
    EXPECT_EQ(set.GetCount(), 255u);
    EXPECT_EQ(set.Find(1000 + 255), nullptr);
    ASSERT_NE(set.Find(1000 + 254), nullptr);
    EXPECT_EQ(set.Find(1000 + 254)->locatorId, 1254);
}

}  // namespace

#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/LocatorComponentManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentManager.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/ComponentTypeTable.h"
#include "platform/scene/SceneNode.h"

namespace {

// A character (with model data and child-entity slots) carrying a weapon entity; both have
// locator components made by one manager.
class CarriedLocatorTest : public LocatorSetTest {
protected:
    void SetUp() override
    {
        LocatorSetTest::SetUp();
        ASSERT_TRUE(locators.Initialize());
        character = std::make_unique<Entity>(EntityId(0x01000001u), 0x01000000u, nullptr);
        weapon = std::make_unique<Entity>(EntityId(0x01000002u), 0x01000000u, nullptr);
        own = static_cast<LocatorComponent*>(locators.CreateComponent(0x01000001u));
        carried = static_cast<LocatorComponent*>(locators.CreateComponent(0x01000002u));
        own->SetEntity(character.get());
        carried->SetEntity(weapon.get());
        own->Initialize(ComponentBuildContext{character.get(), nullptr, nullptr});
        carried->Initialize(ComponentBuildContext{weapon.get(), nullptr, nullptr});
        model.SetEntity(character.get());
        model.SetManager(&models);
        model.Initialize(ComponentBuildContext{character.get(), nullptr, nullptr});
        model.AllocateChildEntitySlots();
        model.GetChildEntitySlot(0)->childId = 0x01000002u;
        own->SetModelComponent(&model);
    }
    void TearDown() override
    {
        model.Shutdown(character.get());
        locators.Release();
    }

    LocatorComponentManager locators{kComponentTypeTable[40]};
    ModelComponentManager models{kComponentTypeTable[2]};
    ModelComponent model;
    std::unique_ptr<Entity> character;
    std::unique_ptr<Entity> weapon;
    LocatorComponent* own = nullptr;
    LocatorComponent* carried = nullptr;
};

TEST_F(CarriedLocatorTest, AnOwnRecordWinsOverACarriedOneAndTheSearchCanBeForbidden)
{
    ASSERT_TRUE(carried->GetSet().Add(1035, nullptr, nullptr, Vector3{0, 0, 2}, Vector3{}));
    ASSERT_TRUE(carried->GetSet().Add(1011, nullptr, nullptr, Vector3{9, 9, 9}, Vector3{}));
    ASSERT_TRUE(own->GetSet().Add(1011, nullptr, nullptr, Vector3{1, 0, 0}, Vector3{}));
    LocatorComponent::LocatorRef ref;
    ASSERT_TRUE(own->FindLocator(1011, &ref));
    EXPECT_EQ(ref.owner, nullptr) << "the entity's own record";
    ASSERT_TRUE(own->FindLocator(1035, &ref));
    EXPECT_EQ(ref.owner, weapon.get());
    Matrix44 transform;
    ASSERT_TRUE(own->GetLocatorTransform(1035, &transform));
    EXPECT_FLOAT_EQ(transform.m[3][2], 2.0f) << "both entities at the origin: the weapon's frame is the character's";
    own->flags |= LocatorComponent::kNoCarriedSearch;
    EXPECT_FALSE(own->FindLocator(1035, &ref));
    EXPECT_FALSE(own->GetLocatorTransform(1035, &transform));
}

TEST_F(CarriedLocatorTest, TheResetStepForgetsComputedTransformsUnlessKept)
{
    ASSERT_TRUE(own->GetSet().Add(1011, &source, "hand", Vector3{}, Vector3{}));
    ASSERT_TRUE(carried->GetSet().Add(1011, &source, "hand", Vector3{}, Vector3{}));
    Matrix44 transform;
    own->GetLocatorTransform(1011, &transform);
    carried->flags |= LocatorComponent::kKeepComputed;
    LocatorComponent::LocatorRef ref;
    carried->FindLocator(1011, &ref);
    EXPECT_EQ(source.queries, 2);
    DeltaTimer timer;
    locators.ClearComputedPhase(timer);
    own->GetLocatorTransform(1011, &transform);
    carried->FindLocator(1011, &ref);
    EXPECT_EQ(source.queries, 3) << "only the component without the keep flag recomputes";
}

TEST_F(CarriedLocatorTest, TheModelVariantsHeightRaisesAVector)
{
    Vector3 point{1.0f, 2.0f, 3.0f};
    own->AddModelHeightOffset(&point);
    EXPECT_FLOAT_EQ(point.y, 2.0f) << "no variant row: nothing";
    std::vector<uint32_t> columns(20, 0);
    const float height = 1.5f;
    std::memcpy(&columns[17], &height, 4);
    std::vector<uint8_t> record(columns.size() * 4);
    std::memcpy(record.data(), columns.data(), record.size());
    TableWriter variants(2);
    variants.AddRow({3, 4}, record);
    ASSERT_TRUE(tables.Fill(482, variants));
    model.GetData()->variantRow = DataTableManager::Get()->FindTable(482)->FindRowByPair(3, 4);
    own->AddModelHeightOffset(&point);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    EXPECT_FLOAT_EQ(point.y, 3.5f);
    EXPECT_FLOAT_EQ(point.z, 3.0f);
}

}  // namespace
