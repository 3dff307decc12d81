#include "entity/scene/FallRecovery.h"

#include <gtest/gtest.h>

#include "entity/scene/tests/ScriptNodeFixture.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "nav/AiMovementSystem.h"

namespace {

using namespace script_node_test;

class FallRecoveryTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        ScriptNodeFixture::SetUp();
        g_partySystem = CreateWorldObject<PartySystem>();
        g_playerController = CreateWorldObject<PlayerController>();
        g_aiMovementSystem = CreateWorldObject<AiMovementSystem>();
        g_partySystem->SetLeaderId(100);
        g_partySystem->AddAlly(101);
        g_playerController->controlledEntityId = 100;
        recovery.Initialize();
    }
    void TearDown() override
    {
        DestroyWorldObject(g_aiMovementSystem);
        DestroyWorldObject(g_playerController);
        DestroyWorldObject(g_partySystem);
        ScriptNodeFixture::TearDown();
    }
    void Fall(uint32_t entityId)
    {
        GameEvent event;
        event.Add(GameEvent::kKindEventId, FallRecovery::kEvent);
        event.Add(GameEvent::kKindFirstParam + 3, entityId);
        recovery.OnGameEvent(event);
    }
    FallRecovery recovery;
};

TEST_F(FallRecoveryTest, ARestartRequestDuringARestartIsIgnored)
{
    Fall(100);
    EXPECT_TRUE(recovery.IsRestarting());
    EXPECT_EQ(recovery.GetRestartCount(), 1u);
    EXPECT_TRUE(g_mapManager->HasPendingTransition());
    EXPECT_NE(g_partySystem->Flags() & (1u << 3), 0u) << "the party's return flag";
    Fall(100);
    EXPECT_EQ(recovery.GetRestartCount(), 1u);
    recovery.Reset();
    EXPECT_FALSE(recovery.IsRestarting());
    Fall(100);
    EXPECT_EQ(recovery.GetRestartCount(), 2u);
}

TEST_F(FallRecoveryTest, AMemberOtherThanTheLeaderWarpsUnlessTheLeaderRides)
{
    Fall(101);
    EXPECT_EQ(g_aiMovementSystem->GetStartedRequestCount(), 1u);
    EXPECT_FALSE(recovery.IsRestarting());
    g_playerController->riding = true;
    Fall(101);
    EXPECT_EQ(g_aiMovementSystem->GetStartedRequestCount(), 1u) << "nothing while riding";
}

TEST_F(FallRecoveryTest, ARayThatHitsNothingKeepsTheSpawnPosition)
{
    const uint32_t originId = (1u << 24) | entity_test::kCharacterRow;
    EntityCreateInfo request;
    request.originId = originId;
    request.voiceByte = 0xFF;
    request.variationId = 6;
    manager->GetCharacterResourceCache().Acquire(CharacterResourceKey{originId, 0, 0});
    Entity* character = manager->CreateEntityNow(request);
    ASSERT_NE(character, nullptr);
    Place(2004, 77, 105, 4.0f, -6.0f);
    g_placedObjectRegistry->SetSpawnedEntity(PlacedObjectRegistry::kMainLayer, 77, character->GetId());
    recovery.RelocateToSpawn(*character);
    WorldPosition position;
    character->GetWorldPosition(&position);
    EXPECT_FLOAT_EQ(position.local.x, 4.0f);
    EXPECT_FLOAT_EQ(position.local.y, 0.0f) << "not the lifted ray start";
    EXPECT_FLOAT_EQ(position.local.z, -6.0f);
}

}  // namespace
