#include "entity/scene/AccessModeStates.h"

#include "entity/scene/ScriptRequestFlags.h"
#include "platform/core/DeltaTimer.h"
#include "story/SceneScript.h"

namespace access_mode {

constexpr uint32_t kOpenFlag = 8;
constexpr uint32_t kSettledFlag = 9;

void SetRequest(const AccessModeOwner& owner, uint32_t flag, bool on)
{
    ScriptRequestFlags* flags = ScriptRequestFlags::Get();
    if (flags == nullptr || owner.script == nullptr) {
        return;
    }
    if (on) {
        flags->Request(&owner.script->requestKey, flag);
    } else {
        flags->Release(&owner.script->requestKey, flag);
    }
}

void Closed(void* owner, int32_t event, void*)
{
    if (event == StateMachine::kEventEnter) {
        auto* self = static_cast<AccessModeOwner*>(owner);
        self->flags &= ~(AccessModeOwner::kUpdateWanted | AccessModeOwner::kOpening | AccessModeOwner::kSettled);
    }
}

void Open(void* owner, int32_t event, void* argument)
{
    auto* self = static_cast<AccessModeOwner*>(owner);
    switch (event) {
    case StateMachine::kEventEnter:
        self->flags = (self->flags | AccessModeOwner::kUpdateWanted | AccessModeOwner::kOpening) & ~AccessModeOwner::kSettled;
        self->openingTimer = 1.5f;
        self->settleTimer = 0.5f;
        SetRequest(*self, kOpenFlag, true);
        SetRequest(*self, kSettledFlag, false);
        break;
    case StateMachine::kEventUpdate: {
        const auto* timer = static_cast<const DeltaTimer*>(argument);
        const float seconds = timer != nullptr ? float(timer->DeltaSeconds()) : 0.0f;
        if ((self->flags & AccessModeOwner::kSettled) == 0) {
            self->settleTimer -= seconds;
            if (self->settleTimer <= 0.0f) {
                self->settleTimer = 0.0f;
                self->flags |= AccessModeOwner::kSettled;
                SetRequest(*self, kSettledFlag, true);
            }
        }
        if ((self->flags & AccessModeOwner::kOpening) != 0) {
            self->openingTimer -= seconds;
            if (self->openingTimer <= 0.0f) {
                self->openingTimer = 0.0f;
                self->flags &= ~AccessModeOwner::kOpening;
            }
        }
        break;
    }
    case StateMachine::kEventLeave:
        self->openingTimer = 0.0f;
        self->settleTimer = 0.0f;
        SetRequest(*self, kOpenFlag, false);
        SetRequest(*self, kSettledFlag, false);
        break;
    default:
        break;
    }
}

}  // namespace access_mode

SimpleStateMachine::Handler LookupAccessModeHandler(int32_t state)
{
    return state == 1 ? &access_mode::Open : &access_mode::Closed;
}
