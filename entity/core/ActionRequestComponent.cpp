#include "entity/core/ActionRequestComponent.h"

#include "platform/core/RefCountedObject.h"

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
