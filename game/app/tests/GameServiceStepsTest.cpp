#include "game/app/GameServiceSteps.h"

#include <gtest/gtest.h>

#include "GateFixture.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceRequestList.h"
#include "data/resource/ResourceRequestSet.h"
#include "game/app/BlockingTaskGate.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/loop/GameFrameClock.h"
#include "platform/core/DeltaTimer.h"
#include "sound/PositionalSoundEngine.h"
#include "sound/SoundManager.h"
#include "ui/UiFlowManager.h"

namespace {

bool TaskFinished(void* userData, const uint8_t*)
{
    return *static_cast<bool*>(userData);
}

class GameServiceStepsTest : public GateFixture {
protected:
    DeltaTimer timer;
};

TEST_F(GameServiceStepsTest, Phase117CompletesTheLoadedRequests)
{
    g_resourceRequestList = CreateWorldObject<ResourceRequestList>();
    auto* file = new Resource();
    file->SetPath("data/a.bin");
    file->SetLoadState(Resource::kLoadFinished);
    ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(6);
    request->AddResource(file);
    ProcessRequestsAndSaves(timer);
    EXPECT_TRUE(request->IsComplete());
    EXPECT_TRUE(g_resourceRequestList->IsEmpty());
    request->Release();
    file->Release();
    DestroyWorldObject(g_resourceRequestList);
}

TEST_F(GameServiceStepsTest, AFinishedGateHandlerEndsTheHoldAtPhase117)
{
    bool finished = false;
    BlockingTaskHandler handler;
    handler.function = &TaskFinished;
    handler.userData = &finished;
    ASSERT_TRUE(g_blockingTaskGate->Start(handler));
    ASSERT_TRUE(Held());

    ProcessRequestsAndSaves(timer);
    EXPECT_TRUE(g_blockingTaskGate->HasHandler()) << "still running";
    EXPECT_TRUE(Held());
    EXPECT_TRUE(g_uiFlowManager->IsBlocking());

    finished = true;
    ProcessRequestsAndSaves(timer);
    EXPECT_FALSE(g_blockingTaskGate->HasHandler());
    EXPECT_FALSE(g_blockingTaskGate->IsBlocking());
    EXPECT_FALSE(Held());
    EXPECT_FALSE(g_uiFlowManager->IsBlocking());
}

TEST_F(GameServiceStepsTest, ABlockingGateWhoseHandlerWasClearedElsewhereAlsoEnds)
{
    g_blockingTaskGate->BeginBlocking();
    bool finished = false;
    BlockingTaskHandler handler;
    handler.function = &TaskFinished;
    handler.userData = &finished;
    ASSERT_TRUE(g_blockingTaskGate->Start(handler));
    g_blockingTaskGate->ClearHandler();
    ProcessRequestsAndSaves(timer);
    EXPECT_FALSE(Held());
    EXPECT_FALSE(g_uiFlowManager->IsBlocking());
}

TEST_F(GameServiceStepsTest, WithNoControlledCharacterTheListenerStaysWhereTheEngineHasIt)
{
    PositionalSoundEngine engine;
    g_positionalSoundEngine = &engine;
    SoundManager* sound = SoundManager::Create();
    sound->SetEngineRunning(true);

    UpdatePositionalListener(timer);
    float position[3];
    EXPECT_FALSE(engine.GetListenerPosition(position)) << "nothing to read, nothing sent";

    const float where[3] = {1.0f, 2.0f, 3.0f};
    engine.SetListenerPosition(where);
    UpdatePositionalListener(timer);
    ASSERT_TRUE(engine.GetListenerPosition(position));
    EXPECT_EQ(position[1], 2.0f);

    SoundManager::Destroy();
    g_positionalSoundEngine = nullptr;
}

TEST_F(GameServiceStepsTest, RegistrationBindsTheStepsAndUnregistrationFreesThem)
{
    RegisterGameServiceSteps();
    for (FrameStep step : {FrameStep::kProcessRequestsAndSaves, FrameStep::kUpdatePositionalListener,
                           FrameStep::kUpdateSoundDirector, FrameStep::kSweepEffectInstances}) {
        EXPECT_NE(FindFrameStep(step), nullptr);
    }
    UnregisterGameServiceSteps();
    EXPECT_EQ(FindFrameStep(FrameStep::kProcessRequestsAndSaves), nullptr);
}

} // namespace
