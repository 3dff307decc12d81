#include "entity/scene/FallRecovery.h"

#include <gtest/gtest.h>

#include "entity/scene/tests/ScriptNodeFixture.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "nav/AiMovementSystem.h"
#include "entity/core/EntityHandleRegistry.h"
#include "story/SceneScript.h"
#include "tools/content/TableWriter.h"
#include "world/MapManager.h"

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
    Entity* character = MakeCharacter(77);
    ASSERT_NE(character, nullptr);
    Place(2004, 77, 105, 4.0f, -6.0f);
    recovery.RelocateToSpawn(*character);
    WorldPosition position;
    character->GetWorldPosition(&position);
    EXPECT_FLOAT_EQ(position.local.x, 4.0f);
    EXPECT_FLOAT_EQ(position.local.y, 0.0f) << "not the lifted ray start";
    EXPECT_FLOAT_EQ(position.local.z, -6.0f);
}

class SpawnSearchTest : public FallRecoveryTest {
protected:
    void SetUp() override
    {
        extraTables = {230};
        FallRecoveryTest::SetUp();
        g_entityHandleRegistry = CreateWorldObject<EntityHandleRegistry>();
        ASSERT_TRUE(g_entityHandleRegistry->Initialize());
    }
    void TearDown() override
    {
        g_entityHandleRegistry->Shutdown();
        g_entityHandleRegistry->Release();
        DestroyWorldObject(g_entityHandleRegistry);
        FallRecoveryTest::TearDown();
    }
    static float X(const Entity& entity)
    {
        WorldPosition position;
        entity.GetWorldPosition(&position);
        return position.local.x;
    }
};

TEST_F(SpawnSearchTest, SpawnScriptPointsComeBeforeTheInstanceAndTheSpawnObject)
{
    Entity* character = MakeCharacter(77);
    ASSERT_NE(character, nullptr);
    Place(2004, 77, 105, 4.0f, -6.0f);  // its spawn object
    SceneScript spawner;
    spawner.placedPoints = {90, 91};  // 90 is not placed
    Place(2003, 91, 0, 1.0f, 1.0f);
    g_scriptSystem->RegisterScript(8, 300, &spawner);
    ObjectInstance& instance = g_scriptSystem->GetObjectInstances().FindOrCreate(77);
    instance.hasPosition = true;
    instance.position.local = Vector3{2.0f, 0.0f, 2.0f};

    instance.scriptKind = 8;
    instance.scriptId = 300;
    recovery.RelocateToSpawn(*character);
    EXPECT_FLOAT_EQ(X(*character), 1.0f) << "the spawn script's first placed point";

    instance.scriptKind = 7;  // not a spawn script
    recovery.RelocateToSpawn(*character);
    EXPECT_FLOAT_EQ(X(*character), 2.0f) << "the instance's own position";

    instance.hasPosition = false;
    recovery.RelocateToSpawn(*character);
    EXPECT_FLOAT_EQ(X(*character), 4.0f) << "the spawn object's stored position";
    g_scriptSystem->UnregisterScript(8, 300);
}

TEST_F(SpawnSearchTest, NearestReturnPointIsTheNearestArrivalOfTheCurrentMap)
{
    // Table 230 rows: [6] arrival layout id, [9] map id, byte 44 excluded.
    const auto row = [](uint32_t arrival, uint32_t map, uint32_t excluded) {
        return TableWriter::Record({0, 0, 0, 0, 0, 0, arrival, 0, 0, map, 0, excluded});
    };
    TableWriter locations(2);
    locations.AddRow({5, 0}, row(300, 9, 0));
    locations.AddRow({6, 0}, row(301, 9, 0));
    locations.AddRow({7, 0}, row(302, 8, 0));  // another map
    locations.AddRow({8, 0}, row(303, 9, 1));  // excluded
    locations.AddRow({9, 0}, row(304, 9, 0));  // arrival object not placed
    Fill(230, locations);
    Place(2003, 300, 0, 10.0f, 0.0f);
    Place(2003, 301, 0, 3.0f, 0.0f);
    Place(2003, 302, 0, 0.0f, 0.0f);
    Place(2003, 303, 0, 1.0f, 0.0f);
    EXPECT_EQ(recovery.returnLocation.NearestReturnPoint(), 0) << "no controlled character";
    Entity* character = MakeCharacter(78);
    ASSERT_NE(character, nullptr);
    g_playerController->controlledEntityId = character->GetId();
    g_mapManager->SetCurrentMapId(9);
    EXPECT_EQ(recovery.returnLocation.NearestReturnPoint(), 6);
    g_mapManager->SetCurrentMapId(8);
    EXPECT_EQ(recovery.returnLocation.NearestReturnPoint(), 7);
}

}  // namespace
