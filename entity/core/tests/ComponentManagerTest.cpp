#include "entity/core/ComponentManagerSet.h"
#include "entity/core/StandInComponents.h"

#include "entity/core/tests/EntityTestFixture.h"

namespace {

using namespace entity_test;
using ComponentManagerTest = EntityFixture;

TEST_F(ComponentManagerTest, TypesTakeTheirIndicesInTableOrder)
{
    EXPECT_EQ(g_componentTypeIndex<CharacterPackComponent>, 1u);
    EXPECT_EQ(g_componentTypeIndex<FadeComponent>, 2u);
    EXPECT_EQ(g_componentTypeIndex<ActionRequestComponent>, 11u);
    EXPECT_EQ(g_componentTypeIndex<CharacterComponent>, 14u);
    EXPECT_EQ(g_componentTypeIndex<EntityLinkComponent>, 23u);
    EXPECT_EQ(g_componentTypeIndex<AccessPromptComponent>, 25u);
    EXPECT_EQ(g_componentTypeIndex<FollowerLightComponent>, 47u);
    EXPECT_EQ(g_componentTypeIndex<ModelSetComponent>, 56u);
    EXPECT_EQ(manager->GetRegisteredTypeCount(), 56u);
    EXPECT_EQ(kMaxComponentTypes - manager->GetRegisteredTypeCount(), 40u) << "indices left free";
    EXPECT_EQ(manager->GetComponentManager(57), nullptr);
    EXPECT_EQ(manager->GetComponentManager(0), nullptr);
    for (ComponentTypeIndex index = 1; index <= 56; ++index) {
        Component* component = manager->GetComponentManager(index)->CreateComponent(0x02000100);
        ASSERT_NE(component, nullptr) << index;
        EXPECT_EQ(component->GetTypeIndex(), index) << "each class answers its own index";
        EXPECT_TRUE(manager->GetComponentManager(index)->DestroyComponent(0x02000100));
    }
}

TEST_F(ComponentManagerTest, TypeRecordsOfTheComponentClasses)
{
    // Type 34 declares its own record (type 33's is the AI combat component's, which the AI
    // binds to its row); every other class answers the plain typed object's record.
    const struct {
        ComponentTypeIndex index;
        const RuntimeType* expected;
    } cases[] = {
        {34, &ActionSourceComponent::s_runtimeType},
        {3, &TypedObject::s_runtimeType},        {14, &TypedObject::s_runtimeType},
        {56, &TypedObject::s_runtimeType},
    };
    for (const auto& c : cases) {
        Component* component = manager->GetComponentManager(c.index)->CreateComponent(0x02000100);
        ASSERT_NE(component, nullptr) << c.index;
        EXPECT_EQ(component->GetRuntimeType(), c.expected) << c.index;
        EXPECT_TRUE(IsKindOf(&TypedObject::s_runtimeType, component)) << c.index;
        EXPECT_TRUE(manager->GetComponentManager(c.index)->DestroyComponent(0x02000100));
    }
    EXPECT_EQ(ActionSourceComponent::s_runtimeType.instanceSize, sizeof(ActionSourceComponent));
}

struct TypeCase {
    ComponentTypeIndex index;
    uint32_t capacity;
    uint32_t categories;
    uint32_t worlds;
};

TEST_F(ComponentManagerTest, CapacitiesAndMasks)
{
    const TypeCase cases[] = {
        {1, 512, 0b1110001110, 15},   {2, 2560, 1023, 15},       {3, 2560, 0b1110111111, 15},
        {8, 512, 0b1001, 0b1},        {11, 160, 0b110, 0b11},    {14, 160, 0b1110, 15},
        {15, 1024, 0b1, 15},          {23, 160, 0b1010101111, 15}, {24, 2, 1023, 15},
        {25, 160, 0b110111, 15},      {42, 4, 0b10, 0b11},       {47, 16, 0b10, 15},
        {49, 64, 0b100000000, 0b11},  {55, 64, 0b1000000000, 15}, {56, 2560, 0b110000, 15},
    };
    for (const TypeCase& c : cases) {
        ComponentManager* m = manager->GetComponentManager(c.index);
        ASSERT_NE(m, nullptr) << c.index;
        EXPECT_EQ(kComponentTypeTable[c.index - 1].capacity, c.capacity) << c.index;
        EXPECT_EQ(m->GetCategoryMask(), c.categories) << c.index;
        EXPECT_EQ(m->GetWorldMask(), c.worlds) << c.index;
    }
}

TEST_F(ComponentManagerTest, CreatingTwiceGivesTheFirstAndAFullRegionGrows)
{
    // Component type 24 holds two components in its first region and grows by two.
    auto& terrain = manager->GetComponentManagers().TerrainComponentManager();
    Component* first = terrain.CreateComponent(0x02000001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(terrain.CreateComponent(0x02000001), first);
    EXPECT_EQ(terrain.GetComponentCount(), 1u);
    EXPECT_EQ(terrain.GetLiveList().Size(), 1u);
    ASSERT_NE(terrain.CreateComponent(0x02000002), nullptr);
    reports.clear();
    Component* third = terrain.CreateComponent(0x02000003);
    ASSERT_NE(third, nullptr) << "an overflow region serves the third";
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(terrain.FindComponent(0x02000003), third);
    for (EntityId id : {0x02000001u, 0x02000002u, 0x02000003u}) {
        EXPECT_TRUE(terrain.DestroyComponent(id));
    }
}

// A manager whose hooks count, over a component that counts its destructions.
struct CountedComponent final : TypedComponent<CountedComponent> {
    static inline int destroyed = 0;
    ~CountedComponent() override { ++destroyed; }
};

class HookedManager final : public PooledComponentManager<CountedComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    int created = 0;
    int destroyedHooks = 0;

protected:
    void OnComponentCreated(EntityId, CountedComponent&) override { ++created; }
    void OnComponentDestroying(EntityId, CountedComponent&) override { ++destroyedHooks; }
};

TEST_F(ComponentManagerTest, DestroyingAnAbsentComponentCallsNoHook)
{
    static const ComponentTypeInfo info{"Counted", 4, kAllCategories, kAllWorlds};
    HookedManager hooked(info);
    ASSERT_TRUE(hooked.Initialize());
    CountedComponent::destroyed = 0;
    EXPECT_FALSE(hooked.DestroyComponent(0x02000005));
    EXPECT_EQ(hooked.destroyedHooks, 0);
    EXPECT_EQ(CountedComponent::destroyed, 0);
    auto* a = static_cast<CountedComponent*>(hooked.CreateComponent(1));
    auto* b = static_cast<CountedComponent*>(hooked.CreateComponent(2));
    auto* c = static_cast<CountedComponent*>(hooked.CreateComponent(3));
    EXPECT_EQ(hooked.created, 3);
    EXPECT_EQ(a->GetListIndex(), 0);
    EXPECT_EQ(c->GetListIndex(), 2);
    EXPECT_TRUE(hooked.DestroyComponent(1));
    EXPECT_EQ(hooked.destroyedHooks, 1);
    EXPECT_EQ(CountedComponent::destroyed, 1);
    // The live list stays dense and every index matches its place.
    ASSERT_EQ(hooked.GetLiveList().Size(), 2u);
    for (uint64_t i = 0; i < hooked.GetLiveList().Size(); ++i) {
        EXPECT_EQ(hooked.GetLiveList()[i]->GetListIndex(), static_cast<int64_t>(i));
    }
    EXPECT_EQ(hooked.Find(2), b);
    EXPECT_EQ(hooked.Find(1), nullptr);
    hooked.Release();
    EXPECT_EQ(CountedComponent::destroyed, 3);
}

TEST_F(ComponentManagerTest, ComponentsOfTheEntityCoreMadeAndDestroyedWithTheirDefaults)
{
    auto& set = manager->GetComponentManagers();
    auto* light = static_cast<FollowerLightComponent*>(set.FollowerLightComponentManager().CreateComponent(9));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->companionId, -1);
    EXPECT_EQ(light->flags, 0x10000u);
    EXPECT_EQ(light->placement.sector, nullptr);
    EXPECT_FLOAT_EQ(light->settings[0], 0.2f);
    EXPECT_FLOAT_EQ(light->settings[3], 180.0f);
    EXPECT_FLOAT_EQ(light->settings[19], 2500.0f);

    auto* prompt = static_cast<AccessPromptComponent*>(set.Manager(24)->CreateComponent(9));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->range, 100u);
    EXPECT_EQ(prompt->values[1], 1u);
    struct Slot final : AccessPromptSlot {
        explicit Slot(int* count) : count(count) {}
        ~Slot() override { ++*count; }
        int* count;
    };
    int slotsDestroyed = 0;
    prompt->SetSlot(0, std::make_unique<Slot>(&slotsDestroyed));
    prompt->SetSlot(5, std::make_unique<Slot>(&slotsDestroyed));
    EXPECT_EQ(prompt->GetOccupancy(), 0b100001);
    EXPECT_TRUE(set.Manager(24)->DestroyComponent(9));
    EXPECT_EQ(slotsDestroyed, 2);

    struct Held final : RefCountedObject {
        explicit Held(bool* gone) : gone(gone) {}
        ~Held() override { *gone = true; }
        bool* gone;
    };
    bool heldGone = false;
    auto* request = static_cast<ActionRequestComponent*>(set.ActionRequestComponentManager().CreateComponent(9));
    request->HoldRequest(new Held(&heldGone));
    EXPECT_TRUE(set.ActionRequestComponentManager().DestroyComponent(9));
    EXPECT_TRUE(heldGone) << "the held reference is released with the component";
}

// State bits below 12 change; lookups answer only types in the mask.
TEST_F(ComponentManagerTest, StateFlagsAndComponentLookups)
{
    declaring.declare = {2, 3};  // FadeComponent hears state bits, ModelComponent does not
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    // Type 7 (attached objects) comes with every origin of kinds 1 to 4; a table-40 row of key 7
    // brings an attached render model component (15).
    EXPECT_EQ(entity->GetComponentMask(), ComponentMask::Of({2, 3, 7, 15}));
    entity->SetStateFlag(4, false);
    EXPECT_TRUE(entity->IsStateBitSet(4));
    entity->SetStateFlag(4, true);
    EXPECT_FALSE(entity->IsStateBitSet(4));
    entity->SetStateFlag(12, false);
    EXPECT_EQ(entity->GetStateBits(), 0u) << "bit 12 and above are refused";
    EXPECT_EQ(Entity::GetComponent(5, entity), nullptr) << "a type the entity lacks";
    EXPECT_EQ(Entity::GetComponent(97, entity), nullptr);
    EXPECT_EQ(Entity::GetComponent(2, nullptr), nullptr);
    EXPECT_NE(entity->Get<FadeComponent>(), nullptr);
}

}  // namespace

namespace {

TEST(AccessPromptCountdownTest, CountsDownToExactlyZero)
{
    struct Case {
        float countdown;
        float seconds;
        float expect;
    };
    const Case cases[] = {
        {0.01f, 0.02f, 0.0f},   // past zero: exactly 0, never negative
        {0.5f, 0.25f, 0.25f},
        {0.0f, 0.02f, 0.0f},    // not running
        {-1.0f, 0.02f, -1.0f},  // not running: left alone
        {0.02f, 0.02f, 0.0f},
    };
    for (const Case& c : cases) {
        AccessPromptComponent prompt;
        prompt.countdown = c.countdown;
        prompt.CountDown(c.seconds);
        EXPECT_EQ(prompt.countdown, c.expect) << c.countdown << " - " << c.seconds;
    }
}

}  // namespace
