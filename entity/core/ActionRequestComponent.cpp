#include "entity/core/ActionRequestComponent.h"

#include "data/tables/DataRow.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "platform/core/RefCountedObject.h"

namespace {
// Mode-row byte: taking the character over interrupts its battle action.
constexpr uint32_t kModeInterruptsActionByte = 22;
}  // namespace

ActionRequestComponent::~ActionRequestComponent()
{
    pending[0] = PendingActionCommand{};
    pending[1] = PendingActionCommand{};
    HoldRequest(nullptr);
}

void ActionRequestComponent::HoldRequest(RefCountedObject* object)
{
    RefCountedObject* previous = m_held;
    m_held = object;
    if (previous != nullptr) {
        previous->Release();
    }
}

void ActionRequestComponent::SetPendingRequest(const BattleActionRequest& request, bool forced)
{
    m_pendingRequest.Assign(request);
    m_hasPendingRequest = true;
    m_pendingForced = forced;
}

uint32_t ActionRequestComponent::OwnEntityId() const
{
    return GetEntity() != nullptr ? GetEntity()->GetId() : 0;
}

bool ActionRequestComponent::AcquireControlModeLock(const DataRow* modeRow, ControlModeRequester* requester)
{
    if (requester == nullptr || IsControlModeLocked()) {
        return false;
    }
    m_controlModeOwner = requester;
    lockByte |= kControlModeLocked;
    requester->OnControlModeAcquired(OwnEntityId());
    if (RowByte(modeRow, kModeInterruptsActionByte) != 0 && GetEntity() != nullptr) {
        CharacterStateComponent* state = GetEntity()->Get<CharacterStateComponent>();
        BattleActionController* controller = state != nullptr ? state->battleActionController.get() : nullptr;
        if (controller != nullptr && controller->GetActiveAction() != nullptr && controller->AllowsInterrupt()) {
            controller->InterruptAction(0.0f, 0);
        }
    }
    return true;
}

void ActionRequestComponent::ReleaseControlModeLock()
{
    ControlModeRequester* owner = m_controlModeOwner;
    m_controlModeOwner = nullptr;
    lockByte &= static_cast<uint8_t>(~kControlModeLocked);
    if (owner != nullptr) {
        owner->OnControlModeReleased(OwnEntityId());
    }
}
