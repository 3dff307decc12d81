#include "entity/scene/SceneResultController.h"

#include "ai/AiQueryDirector.h"
#include "entity/scene/SceneOptionList.h"
#include "story/BattleResultManager.h"
#include "story/GameplaySuspension.h"
#include "story/ScriptSystem.h"
#include "story/StageRules.h"

namespace {

ScriptRequestFlags* ResultFlags() { return ScriptRequestFlags::Get(); }

constexpr uint32_t kSceneOptionFlag = 15;
constexpr uint32_t kResultFlag = 2;
constexpr int32_t kShowStageResult = 5;

bool ResultManagerBusy() { return g_battleResultManager != nullptr && g_battleResultManager->GetRunningKind() != 0; }

}  // namespace

void SceneResultController::Start(RequestHolderKey ownerKey, const SceneResultDescription& description)
{
    m_owner = ownerKey;
    m_description = description;
    m_machine.Start(this, &SceneResultController::Lookup);
}

SimpleStateMachine::Handler SceneResultController::Lookup(int32_t state)
{
    switch (state) {
    case kArmed:
        return &SceneResultController::ArmedHandler;
    case kResult:
        return &SceneResultController::ResultHandler;
    default:
        return &SceneResultController::IdleHandler;
    }
}

void SceneResultController::IdleHandler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<SceneResultController*>(owner);
    if (event == StateMachine::kEventEnter) {
        self->SetStatus(kWaitingForEvent, false);
        self->SetOptionEntry(false);
    }
}

void SceneResultController::ArmedHandler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<SceneResultController*>(owner);
    if (event == StateMachine::kEventEnter) {
        self->SetStatus(kWaitingForEvent, false);
        self->SetOptionEntry(true);
    }
}

void SceneResultController::ResultHandler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<SceneResultController*>(owner);
    const bool stageMode = self->m_description.useStageRules != 0;
    switch (event) {
    case StateMachine::kEventEnter:
        self->SetStatus(kWaitingForEvent, self->m_description.waitForEvent != 0);
        self->SetOptionEntry(true);
        if (!stageMode) {
            self->SetResultRequest(true);
        } else if (g_stageRules != nullptr) {
            g_stageRules->SendEvent(kShowStageResult);
        }
        break;
    case StateMachine::kEventUpdate:
        if (!stageMode && (self->m_status & kResultPending) != 0) {
            self->SetResultRequest(true);
        }
        break;
    case StateMachine::kEventLeave:
        if (!stageMode) {
            self->SetResultRequest(false);
        }
        break;
    default:
        break;
    }
}

void SceneResultController::SetOptionEntry(bool on)
{
    if (((m_status & kOptionHeld) != 0) == on) {
        return;
    }
    SetStatus(kOptionHeld, on);
    ScriptRequestFlags* flags = ResultFlags();
    if (flags == nullptr || m_owner == nullptr) {
        return;
    }
    SceneOptionEntry entry;
    entry.scriptKind = m_description.ownerKind;
    entry.scriptId = m_description.ownerId;
    entry.on = on ? 1 : 0;
    entry.a1 = m_description.a1;
    entry.a2 = m_description.a2;
    entry.b1 = m_description.b1;
    entry.b2 = m_description.b2;
    if (on) {
        flags->Request(m_owner, kSceneOptionFlag);
    }
    SceneOptionList* options = SceneOptionList::Get();
    if (options != nullptr && flags->IsHeldBy(m_owner, kSceneOptionFlag)) {
        options->Update(entry);
    }
    if (!on) {
        flags->Release(m_owner, kSceneOptionFlag);
    }
}

void SceneResultController::SetResultRequest(bool on)
{
    if (((m_status & kResultHeld) != 0) == on && (m_status & kResultPending) == 0) {
        return;
    }
    SetStatus(kResultHeld, on);
    SetStatus(kResultPending, false);
    ResultScreenRequest request;
    request.kind = m_description.resultKind;
    request.on = on ? 1 : 0;
    request.option = m_description.resultOption;
    ScriptRequestFlags* flags = ResultFlags();
    if (flags == nullptr || m_owner == nullptr) {
        return;
    }
    if (!on) {
        flags->SetResultRequest(m_owner, request);
        flags->Release(m_owner, kResultFlag);
        return;
    }
    if (flags->Request(m_owner, kResultFlag) || flags->IsHeldBy(m_owner, kResultFlag)) {
        flags->SetResultRequest(m_owner, request);
        return;
    }
    SetStatus(kResultHeld, false);
    SetStatus(kResultPending, true);
}

bool SceneResultController::IsResultBusy() const
{
    if ((m_status & kResultPending) != 0) {
        return true;
    }
    if (m_description.useStageRules != 0) {
        return (g_stageRules != nullptr && g_stageRules->IsShowingResult()) || ResultManagerBusy();
    }
    const ScriptRequestFlags* flags = ScriptRequestFlags::Get();
    if ((m_status & kResultHeld) == 0 || flags == nullptr || flags->Data().result.on == 0) {
        return false;
    }
    return ResultManagerBusy();
}

void SceneResultController::OnGameEvent(uint32_t eventId)
{
    if ((m_status & kWaitingForEvent) == 0 || eventId != kResumeEvent) {
        return;
    }
    SetStatus(kWaitingForEvent, false);
    if (m_description.keepObjects == 0 && g_scriptSystem != nullptr) {
        g_scriptSystem->ClearPooledObjects();
    }
    if (m_description.keepQueries == 0 && g_aiQueryDirector != nullptr) {
        g_aiQueryDirector->pooledObjects.Clear();
    }
    SetGameplaySuspended(GameplaySuspension{1, 1});
}
