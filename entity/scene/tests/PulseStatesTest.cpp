#include "entity/scene/PulseStates.h"

#include <gtest/gtest.h>

#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/EntityReference.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "entity/scene/TargetCollectors.h"
#include "world/PlacedObjectRegistry.h"

namespace {

using namespace entity_test;

TEST(PulseStatesTest, ThePulseRisesThenHolds)
{
    PulseStates pulse;
    pulse.flags = 0x1Fu;
    pulse.Start();
    EXPECT_EQ(pulse.flags, 0x2u);
    pulse.ChangeState(1);
    EXPECT_EQ(pulse.flags, 0x5u);
    struct Step {
        float seconds;
        int32_t state;
        uint32_t flags;
    };
    const Step steps[] = {{0.25f, 1, 0x5u}, {0.25f, 1, 0xDu}, {0.75f, 1, 0xDu}, {0.25f, 2, 0x1Du}};
    for (const Step& step : steps) {
        pulse.Update(step.seconds);
        EXPECT_EQ(pulse.GetState(), step.state);
        EXPECT_EQ(pulse.flags, step.flags);
    }
    EXPECT_EQ(pulse.longTimer, 0.0f) << "leaving the rise clears its timers";
    pulse.ChangeState(0);
    EXPECT_EQ(pulse.flags, 0x2u);
}

class TargetCollectorTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        g_entityHandleRegistry = CreateWorldObject<EntityHandleRegistry>();
        ASSERT_TRUE(g_entityHandleRegistry->Initialize());
        g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
    }
    void TearDown() override
    {
        DestroyWorldObject(g_placedObjectRegistry);
        g_entityHandleRegistry->Shutdown();
        g_entityHandleRegistry->Release();
        DestroyWorldObject(g_entityHandleRegistry);
        EntityFixture::TearDown();
    }
};

TEST_F(TargetCollectorTest, OnlyExistingEntitiesAreCollectedUpToSixtyFour)
{
    Entity* entity = manager->CreateEntityNow(FreeRequest());
    ASSERT_NE(entity, nullptr);
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 70, entity->GetId());
    TargetIdList list;
    EXPECT_TRUE(CollectReferenceEntity(list, EntityReference{70, EntityReference::kKindLayoutId, 0}));
    EXPECT_TRUE(CollectReferenceEntity(list, EntityReference{71, EntityReference::kKindLayoutId, 0}));
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.ids[0], entity->GetId());
    for (uint32_t i = 0; i < 70; ++i) {
        CollectId(list, 1000 + i);
    }
    EXPECT_EQ(list.count, TargetIdList::kCapacity);
    EXPECT_EQ(list.ids[63], 1062u);
}

}  // namespace
