#include "entity/scene/InteractiveGateController.h"

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/core/EntityHandle.h"
#include "entity/scene/ControlledCharacter.h"
#include "entity/scene/SceneControllerList.h"
#include "story/EventBus.h"

namespace interactive_gate {

constexpr int32_t kMaxTimeValue = 10000;
constexpr int32_t kAlternativeTimeValue = 1200;

bool PlayerIsBusy()
{
    EntityHandleRef handle = AcquireControlledCharacter();
    if (!handle.IsValid()) {
        return false;
    }
    const BehaviourModuleComponent* modules = handle->GetBehaviourModuleComponent();
    return modules != nullptr && modules->HasActiveModule();
}

}  // namespace interactive_gate

using namespace interactive_gate;

InteractiveGateController::InteractiveGateController(const SceneControllerRequest& request) : SceneController(request)
{
    m_machine.Start(this, &InteractiveGateController::Lookup);
}

InteractiveGateController::~InteractiveGateController()
{
    Unregister();
    SetListHold(false);
}

SimpleStateMachine::Handler InteractiveGateController::Lookup(int32_t) { return &InteractiveGateController::Handler; }

InteractiveGate* InteractiveGateController::FindGate() const
{
    return g_interactiveObjectManager != nullptr ? g_interactiveObjectManager->FindGate(m_request.key.LayoutId()) : nullptr;
}

void InteractiveGateController::Configure(const SceneControllerRequest& request)
{
    const bool option = (request.key.words[0] & 0xFFu) != 0;
    const uint32_t mode = request.key.words[1];
    switch (mode) {
    case 1:
        m_p = m_q = false;
        m_mode = option ? 2 : 1;
        break;
    case 5:
        m_p = true;
        m_mode = 3;
        break;
    case 6:
        m_q = true;
        m_mode = 1;
        break;
    case 7:
        m_p = m_q = true;
        m_mode = 3;
        break;
    default:
        m_p = m_q = false;
        m_mode = mode == 0 ? 1 : 0;
        break;
    }
}

void InteractiveGateController::SetState(int32_t state)
{
    m_state = state;
    int32_t mapped = 0;
    if (state >= 1 && state <= 3) {
        mapped = 1;
    } else if (state == 5) {
        mapped = 3;
    } else if (state == 6) {
        mapped = 2;
    }
    const int32_t current = m_machine.GetState();
    if (mapped == 0 && (current == 0 || current == 4)) {
        return;
    }
    m_machine.ChangeStateIfDifferent(mapped);
}

void InteractiveGateController::Update(DeltaTimer& timer) { m_machine.Send(StateMachine::kEventUpdate, &timer); }

void InteractiveGateController::AllowComplete()
{
    if (m_completeAllowed && !m_q) {
        m_complete = true;
    }
}

void InteractiveGateController::Finish()
{
    if (InteractiveGate* gate = FindGate()) {
        if (m_wanted == 1 && (gate->IsMoving() || gate->IsClosed())) {
            gate->Open(kMaxTimeValue, m_mode != 2 && m_mode != 3);
        } else if (m_wanted == 0 && (gate->IsMoving() || gate->IsOpen())) {
            gate->Close(kMaxTimeValue);
        }
    }
    SetListHold(false);
}

void InteractiveGateController::OnGateReport(int32_t kind)
{
    if (kind == 2 || kind == 3) {
        m_forceMove = true;
    }
}

void InteractiveGateController::OnGateRemoved() { m_registeredWith = nullptr; }

void InteractiveGateController::Unregister()
{
    if (m_registeredWith != nullptr) {
        m_registeredWith->Unregister(this);
        m_registeredWith = nullptr;
    }
}

void InteractiveGateController::Wait(InteractiveGate& gate)
{
    if (m_registeredWith != &gate) {
        Unregister();
        if (gate.Register(this)) {
            m_registeredWith = &gate;
        }
    }
}

void InteractiveGateController::SetListHold(bool on)
{
    if (on == m_holding) {
        return;
    }
    m_holding = on;
    if (SceneControllerList* list = SceneControllerList::Get()) {
        list->AddHoldRequest(on);
    }
}

bool InteractiveGateController::DriveGate()
{
    InteractiveGate* gate = FindGate();
    if (gate == nullptr) {
        return false;
    }
    if (m_forceMove) {
        m_forceMove = false;
        gate->Close(m_alternative ? kAlternativeTimeValue : 0);
        Wait(*gate);
        return false;
    }
    if (PlayerIsBusy()) {
        Wait(*gate);
        return false;
    }
    const bool atRest = m_wanted == 1 ? gate->IsOpen() : gate->IsClosed();
    if (atRest) {
        Unregister();
        return true;
    }
    if (m_wanted == 1 && gate->IsClosed()) {
        gate->Open(0, m_mode != 2 && m_mode != 3);
    } else if (m_wanted == 0 && gate->IsOpen()) {
        gate->Close(0);
    }
    Wait(*gate);
    return false;
}

bool InteractiveGateController::Notify()
{
    if (m_notified) {
        return true;
    }
    int64_t notice = 0;
    if (m_notifyAtOnce) {
        notice = kNoticeAtOnce;
    } else if (const InteractiveGate* gate = FindGate(); gate != nullptr && gate->IsClosed()) {
        notice = kNoticeClosed;
    } else {
        return false;
    }
    m_notified = true;
    if (g_eventBus != nullptr) {
        const GameEventArgument arguments[] = {{GameEvent::kKindEventId, kNoticeEvent},
                                               {GameEvent::kKindFirstParam, m_request.key.LayoutId()},
                                               {GameEvent::kKindFirstParam + 1, uint64_t(notice)},
                                               {GameEvent::kKindFirstParam + 2, 0}};
        g_eventBus->Broadcast(kNoticeEvent, arguments + 1, 3);
    }
    return true;
}

void InteractiveGateController::Begin()
{
    m_done = false;
    m_notified = false;
    if (FindGate() == nullptr) {
        return;
    }
    Unregister();
    m_done = DriveGate();
    if (Notify() && m_done) {
        m_complete = true;
    }
}

void InteractiveGateController::Handler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<InteractiveGateController*>(owner);
    const int32_t state = self->m_machine.GetState();
    switch (event) {
    case StateMachine::kEventEnter:
        switch (state) {
        case 0:
            if (self->m_mode == 3) {
                self->m_machine.ChangeState(4);
            }
            return;
        case 1:
            self->m_wanted = 0;
            self->m_alternative = !self->m_p;
            self->m_notifyAtOnce = false;
            self->m_complete = self->m_q;
            self->m_completeAllowed = true;
            break;
        case 2:
            self->m_wanted = 1;
            self->m_notifyAtOnce = true;
            break;
        case 3:
            self->m_wanted = 0;
            self->m_notifyAtOnce = true;
            break;
        case 4:
            self->m_wanted = 1;
            self->m_notifyAtOnce = true;
            break;
        default:
            return;
        }
        self->Begin();
        if (state == 4) {
            self->SetListHold(!self->m_done);
        }
        return;
    case StateMachine::kEventUpdate:
        if (state == 0) {
            return;
        }
        if (state == 4 && self->FindGate() == nullptr) {
            self->m_machine.ChangeState(4);
            return;
        }
        if (!self->m_done || !self->m_notified) {
            if (!self->m_done) {
                self->m_done = self->DriveGate();
            }
            if (self->Notify() && self->m_done) {
                self->m_complete = true;
            }
        }
        if (state == 4 && self->m_done) {
            self->SetListHold(false);
        }
        return;
    case StateMachine::kEventLeave:
        if (state == 1 && !self->m_notified) {
            self->m_notifyAtOnce = true;
            self->Notify();
        }
        self->Unregister();
        self->m_complete = true;
        self->m_done = true;
        if (state == 4) {
            self->SetListHold(false);
        }
        return;
    default:
        return;
    }
}
