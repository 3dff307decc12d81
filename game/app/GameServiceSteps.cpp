#include "game/app/GameServiceSteps.h"

#include "render/movie/MovieRegistry.h"
#include "data/resource/ResourceRequestList.h"
#include "game/app/BlockingTaskGate.h"
#include "game/loop/FrameStepRegistry.h"
#include "game/loop/GameFrameClock.h"
#include "platform/core/Result.h"
#include "save/GameData.h"
#include "sound/PositionalSoundEngine.h"
#include "sound/SoundManager.h"
#include "ui/UiFlowManager.h"

namespace {

// Steps whose systems (sound director and environment, character physics, effect instances,
// graphics and environment parameters) do not exist yet.
void ServiceStepWithoutSystem(DeltaTimer&) {}

constexpr FrameStep kStepsWithoutSystem[] = {
    FrameStep::kUpdateSoundDirector,       FrameStep::kStartCharacterPhysics,
    FrameStep::kFinishCharacterPhysics,    FrameStep::kUpdateSoundEnvironment,
    FrameStep::kUpdateSoundListener,       FrameStep::kUpdateEffectInstances,
    FrameStep::kUpdateGraphicsParameters,  FrameStep::kUpdateGraphicsParameterViews,
    FrameStep::kUpdateEnvironmentParameters, FrameStep::kSweepEffectInstances,
};

// The listener position of the controlled character's face; false while there is none (no
// character model with bones exists yet).
bool ControlledCharacterFacePosition(float[3])
{
    return false;
}

void ServeBlockingTaskGate()
{
    BlockingTaskGate* gate = g_blockingTaskGate;
    if (gate == nullptr) {
        return;
    }
    if (gate->HasHandler() && gate->Handler().IsFinished()) {
        gate->ClearHandler();
    }
    if (gate->HasHandler() || !gate->IsBlocking()) {
        return;
    }
    gate->ClearBlocking();
    if (g_gameFrameClock != nullptr) {
        g_gameFrameClock->requested.ClearHoldFlag(BlockingTaskGate::kHoldFlag);
    }
    if (g_uiFlowManager != nullptr) {
        g_uiFlowManager->SetBlocking(false);
    }
    // The UI's wait widget and screen-effect request end here once the UI systems exist.
}

} // namespace

void ProcessRequestsAndSaves(DeltaTimer&)
{
    if (g_resourceRequestList != nullptr) {
        g_resourceRequestList->CompleteReady();
    }
    if (g_gameData != nullptr) {
        g_gameData->UpdateSaves();
    }
    ServeBlockingTaskGate();
}

void UpdatePositionalListener(DeltaTimer&)
{
    PositionalSoundEngine* engine = g_positionalSoundEngine;
    if (engine == nullptr) {
        return;
    }
    float position[3];
    if (!ControlledCharacterFacePosition(position) && !engine->GetListenerPosition(position)) {
        return;
    }
    SoundManager* sound = SoundManager::Get();
    if (sound == nullptr || !sound->IsEngineRunning()) {
        return;
    }
    if (const Result result = engine->SetListenerPosition(position); result != kResultOk) {
        ReportResult("UpdatePositionalListener", nullptr, result, kLevelError);
    }
}

void UpdateMoviePlayers(DeltaTimer&)
{
    if (g_movieRegistry != nullptr) {
        g_movieRegistry->AdvanceAll();
    }
}

void RegisterGameServiceSteps()
{
    FrameDelegate delegate;
    delegate.BindPlain(&UpdateMoviePlayers);
    RegisterFrameStep(FrameStep::kUpdateMoviePlayers, delegate);
    delegate.BindPlain(&ProcessRequestsAndSaves);
    RegisterFrameStep(FrameStep::kProcessRequestsAndSaves, delegate);
    delegate.BindPlain(&UpdatePositionalListener);
    RegisterFrameStep(FrameStep::kUpdatePositionalListener, delegate);
    delegate.BindPlain(&ServiceStepWithoutSystem);
    for (FrameStep step : kStepsWithoutSystem) {
        RegisterFrameStep(step, delegate);
    }
}

void UnregisterGameServiceSteps()
{
    UnregisterFrameStep(FrameStep::kProcessRequestsAndSaves);
    UnregisterFrameStep(FrameStep::kUpdatePositionalListener);
    UnregisterFrameStep(FrameStep::kUpdateMoviePlayers);
    for (FrameStep step : kStepsWithoutSystem) {
        UnregisterFrameStep(step);
    }
}
