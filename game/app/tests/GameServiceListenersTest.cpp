#include "game/app/GameServiceListeners.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/scene/ScriptRequestFlags.h"
#include "entity/scene/ScriptRequestParticipation.h"
#include "entity/scene/ScriptServices.h"
#include "game/services/CommandSequenceFactory.h"
#include "sound/SoundDirector.h"
#include "story/ScriptSystem.h"
#include "game/services/CommandSequenceSystem.h"
#include "game/world/WorldObject.h"
#include "story/EventBus.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"
#include "world/MapManager.h"

namespace {

// A wait of five seconds as the only step of sequence 7.
class GameServiceListenersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({CommandSequenceRunner::kStepTableId}));
        const float seconds = 5.0f;
        uint32_t word;
        std::memcpy(&word, &seconds, sizeof(word));
        TableWriter steps(2);
        steps.AddRow({7, 0}, TableWriter::Record({0, 1, 24, 1, 0, 0, 0, word}));
        ASSERT_TRUE(tables.Fill(CommandSequenceRunner::kStepTableId, steps));
        g_mapManager = CreateWorldObject<MapManager>();
        g_eventBus = CreateWorldObject<EventBus>();
        g_commandSequenceSystem = CreateWorldObject<CommandSequenceSystem>();
        ASSERT_TRUE(g_commandSequenceSystem->Initialize());
        listeners.Attach();
        listeners.Attach();  // once only
    }
    void TearDown() override
    {
        listeners.Detach();
        EXPECT_TRUE(g_mapManager->GetListeners().empty());
        EXPECT_EQ(g_eventBus->GetListenerCount(), 0u);
        DestroyWorldObject(g_commandSequenceSystem);
        DestroyWorldObject(g_eventBus);
        DestroyWorldObject(g_mapManager);
    }
    void StartWait()
    {
        CommandSequenceRunner* runner = g_commandSequenceSystem->CreateRunner();
        runner->Start(7, SequenceContext{});
        runner->Release();
        ASSERT_EQ(g_commandSequenceSystem->GetLiveRunnerCount(), 1u);
    }

    TestTableSet tables;
    GameServiceListeners listeners;
};

TEST_F(GameServiceListenersTest, StageLeftAndEvent307StopTheCommandSequences)
{
    EXPECT_EQ(g_mapManager->GetListeners().size(), 1u);
    StartWait();
    g_mapManager->NotifyStageLeft();
    EXPECT_EQ(g_commandSequenceSystem->GetLiveRunnerCount(), 0u);

    StartWait();
    g_eventBus->Broadcast(306, nullptr, 0);
    EXPECT_EQ(g_commandSequenceSystem->GetLiveRunnerCount(), 1u);
    g_eventBus->Broadcast(307, nullptr, 0);
    EXPECT_EQ(g_commandSequenceSystem->GetLiveRunnerCount(), 0u);
}

}  // namespace

namespace {

TEST_F(GameServiceListenersTest, LeavingTheStageEndsAPendingMusicHoldAtOnce)
{
    g_scriptSystem = CreateWorldObject<ScriptSystem>();
    g_soundDirector = CreateWorldObject<SoundDirector>();
    ASSERT_TRUE(InstallScriptServices(*g_scriptSystem, GetWorldObjectAllocator()));
    RequestHolder* script = nullptr;
    ASSERT_TRUE(SetRequestParticipation(&script, true));
    ScriptRequestFlags* flags = ScriptRequestFlags::Get();
    ASSERT_TRUE(flags->Request(&script, 20));
    flags->Release(&script, 20);
    ASSERT_TRUE(g_soundDirector->IsLayer7Held());
    g_mapManager->NotifyStageLeft();
    EXPECT_FALSE(g_soundDirector->IsLayer7Held());
    EXPECT_EQ(flags->GetMusicReleaseCountdown(), 0u);
    DestroyWorldObject(g_scriptSystem);
    DestroyWorldObject(g_soundDirector);
}

}  // namespace
