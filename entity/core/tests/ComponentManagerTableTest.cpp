// The component-manager template over the 41 types of the character and entity components:
// pool sizes, masks, the live list's order and storage, the id map and pool exhaustion.
#include "entity/core/ComponentManagerSet.h"

#include "entity/core/tests/EntityTestFixture.h"

namespace {

using namespace entity_test;
using ComponentManagerTableTest = EntityFixture;

struct TableCase {
    ComponentTypeIndex type;
    uint32_t capacity;
    uint32_t growth;
    uint32_t categories;
    uint32_t subKinds;
};

// Written out from the types' own descriptions, not from the code's table.
constexpr TableCase kTableCases[] = {
    {2, 2560, 128, 1023, 15}, {3, 2560, 128, 959, 15},  {4, 512, 16, 911, 15},    {5, 1024, 128, 1023, 15},
    {6, 2048, 128, 1023, 15}, {7, 2560, 128, 63, 15},   {8, 512, 128, 9, 1},      {9, 512, 16, 1023, 15},
    {10, 320, 16, 137, 15},   {13, 640, 128, 1023, 15}, {14, 160, 16, 14, 15},    {15, 1024, 16, 1, 15},
    {16, 160, 16, 6, 15},     {17, 512, 256, 1023, 15}, {18, 128, 64, 1023, 15},  {19, 160, 16, 6, 1},
    {20, 64, 16, 33, 1},      {21, 192, 16, 33, 1},     {24, 2, 2, 1023, 15},     {26, 192, 16, 22, 15},
    {27, 256, 128, 1, 3},     {28, 32, 512, 1023, 15},  {29, 320, 16, 1023, 15},  {30, 320, 16, 1023, 15},
    {38, 128, 16, 6, 15},     {40, 160, 16, 2, 1},      {41, 768, 16, 1023, 15},  {42, 4, 4, 2, 3},
    {43, 256, 128, 1023, 15}, {44, 160, 16, 1023, 15},  {45, 4, 2, 2, 3},         {46, 160, 16, 2, 15},
    {47, 16, 8, 2, 15},       {48, 512, 256, 1023, 15}, {50, 384, 16, 1023, 15},  {51, 384, 16, 14, 3},
    {52, 512, 128, 49, 15},   {53, 160, 16, 2, 1},      {54, 8, 4, 1023, 15},     {55, 64, 16, 512, 15},
    {56, 2560, 16, 48, 15},
};
static_assert(sizeof(kTableCases) / sizeof(kTableCases[0]) == 41);

TEST_F(ComponentManagerTableTest, EveryTypeHasItsPoolMasksAndOneComponentPerEntity)
{
    for (const TableCase& c : kTableCases) {
        const ComponentTypeInfo& info = kComponentTypeTable[c.type - 1];
        EXPECT_EQ(info.capacity, c.capacity) << c.type;
        EXPECT_EQ(info.growth, c.growth) << c.type;
        ComponentManager* m = manager->GetComponentManager(c.type);
        ASSERT_NE(m, nullptr) << c.type;
        EXPECT_EQ(m->GetCategoryMask(), c.categories) << c.type;
        EXPECT_EQ(m->GetWorldMask(), c.subKinds) << c.type;
        Component* first = m->CreateComponent(0x01000042);
        ASSERT_NE(first, nullptr) << c.type;
        EXPECT_EQ(first->GetListIndex(), 0) << c.type;
        EXPECT_EQ(first->GetEntity(), nullptr) << c.type;
        EXPECT_EQ(m->CreateComponent(0x01000042), first) << "created twice: the same object, type " << c.type;
        EXPECT_EQ(m->FindComponent(0x01000042), first) << c.type;
        EXPECT_EQ(m->FindComponent(0x01000043), nullptr) << c.type;
        EXPECT_FALSE(m->DestroyComponent(0x01000043)) << "an absent id, type " << c.type;
        EXPECT_TRUE(m->DestroyComponent(0x01000042)) << c.type;
        EXPECT_EQ(m->FindComponent(0x01000042), nullptr) << c.type;
    }
}

TEST_F(ComponentManagerTableTest, DestroyingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    auto& bodies = manager->GetComponentManagers().EffectComponentManager();
    Component* first = bodies.CreateComponent(101);
    Component* second = bodies.CreateComponent(102);
    Component* third = bodies.CreateComponent(103);
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(bodies.DestroyComponent(101));
    const ComponentList& list = bodies.GetLiveList();
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list[0], third);
    EXPECT_EQ(list[1], second);
    EXPECT_EQ(third->GetListIndex(), 0);
    EXPECT_EQ(second->GetListIndex(), 1);
    EXPECT_EQ(bodies.FindComponent(103), third);
    EXPECT_NE(bodies.CreateComponent(101), nullptr) << "a destroyed id gets a fresh component";
    EXPECT_EQ(list[2]->GetListIndex(), 2);
}

TEST_F(ComponentManagerTableTest, AnEmptiedListGivesItsStorageBackAndGrowsFromNothing)
{
    auto& effects = manager->GetComponentManagers().EffectComponentManager();
    const ComponentList& list = effects.GetLiveList();
    EXPECT_GE(list.Capacity(), 2048u) << "reserved for the capacity at start-up";
    ASSERT_NE(effects.CreateComponent(7), nullptr);
    const uint64_t reserved = list.Capacity();
    EXPECT_FALSE(effects.DestroyComponent(8));
    EXPECT_EQ(list.Capacity(), reserved) << "an absent id leaves the storage as it was";
    EXPECT_TRUE(effects.DestroyComponent(7));
    EXPECT_EQ(list.Capacity(), 0u);
    EXPECT_EQ(list.begin(), nullptr);
    const uint64_t expected[] = {1, 2, 3, 4, 6, 6, 9, 9, 9, 13};
    for (uint32_t i = 0; i < 10; ++i) {
        ASSERT_NE(effects.CreateComponent(100 + i), nullptr);
        EXPECT_EQ(list.Capacity(), expected[i]) << "after " << (i + 1) << " components";
    }
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(effects.DestroyComponent(100 + i));
    }
}

TEST_F(ComponentManagerTableTest, UpToTheCapacityNothingMoreIsAllocated)
{
    auto& bodies = *manager->GetComponentManager(10);
    auto& typed = static_cast<PooledComponentManager<StandInComponent<CharacterBodyComponent>>&>(bodies);
    const uint64_t listCapacity = typed.GetLiveList().Capacity();
    for (EntityId id = 1; id <= 320; ++id) {
        ASSERT_NE(bodies.CreateComponent(id), nullptr) << id;
    }
    EXPECT_EQ(typed.GetLiveList().Capacity(), listCapacity) << "the list never grew";
    EXPECT_EQ(typed.GetPool().GetBlocksInUse(), 320u) << "all in the first region";
    ASSERT_NE(bodies.CreateComponent(321), nullptr) << "the 321st comes from an overflow region";
    for (EntityId id = 1; id <= 321; ++id) {
        EXPECT_EQ(bodies.FindComponent(id)->GetListIndex(), static_cast<int64_t>(id - 1));
    }
    for (EntityId id = 1; id <= 321; ++id) {
        ASSERT_TRUE(bodies.DestroyComponent(id)) << id;
    }
}

// A page source without memory: the pool's overflow regions cannot be had.
class RefusingPageSource final : public Allocator {
public:
    void* Allocate(uint64_t, uint64_t, void**) override { return nullptr; }
    void Free(void*, uint64_t) override {}
    bool IsEmpty() override { return true; }
    uint64_t GetFreeBytes() override { return 0; }
};

struct SmallComponent final : TypedComponent<SmallComponent> {
    uint64_t payload = 7;
};

TEST_F(ComponentManagerTableTest, AnExhaustedPoolAnswersNullAfterOneErrorReport)
{
    RefusingPageSource source;
    ASSERT_EQ(source.Initialize(nullptr, kLockNone, nullptr, nullptr), 0);
    static const ComponentTypeInfo info{"Small", 2, kAllCategories, kAllWorlds, 16};
    PooledComponentManager<SmallComponent> small(info);
    small.SetOverflowSource(&source);
    ASSERT_TRUE(small.Initialize());
    ASSERT_NE(small.CreateComponent(1), nullptr);
    ASSERT_NE(small.CreateComponent(2), nullptr);
    reports.clear();
    EXPECT_EQ(small.CreateComponent(3), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, ResultCode(0x96020000));
    EXPECT_EQ(reports[0].level, kLevelError);
    EXPECT_EQ(reports[0].context, "");
    EXPECT_EQ(small.GetLiveList().Size(), 2u) << "nothing else changed";
    EXPECT_EQ(small.FindComponent(3), nullptr);
    small.Release();
    source.Terminate();
}

TEST_F(ComponentManagerTableTest, AManagerOutsideAnEntitysCategoryStillMakesAndFinds)
{
    // Type 56 hears categories 4 and 5 only; called directly it serves any id.
    ComponentManager* sets = manager->GetComponentManager(56);
    EXPECT_FALSE(sets->Hears(1, 0));
    Component* made = sets->CreateComponent(0x01000009);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(sets->FindComponent(0x01000009), made);
    EXPECT_TRUE(sets->DestroyComponent(0x01000009));
}

}  // namespace
