#include "entity/scene/SceneOptionSwitch.h"

SimpleStateMachine::Handler SceneOptionSwitch::Lookup(int32_t state)
{
    return state == 1 ? &SceneOptionSwitch::ActiveHandler : &SceneOptionSwitch::IdleHandler;
}

void SceneOptionSwitch::ClearPending()
{
    mode = 0;
    pending = 0;
    second = 0;
    value = 0;
}

void SceneOptionSwitch::IdleHandler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<SceneOptionSwitch*>(owner);
    if (event == StateMachine::kEventEnter) {
        self->status = (self->status | kIdleBit) & ~kActiveBit;
    }
}

void SceneOptionSwitch::ActiveHandler(void* owner, int32_t event, void*)
{
    auto* self = static_cast<SceneOptionSwitch*>(owner);
    switch (event) {
    case StateMachine::kEventEnter:
        self->status = (self->status & ~kIdleBit) | kActiveBit;
        self->ClearPending();
        break;
    case StateMachine::kEventUpdate:
        if (self->pending != 0) {
            if (self->mode == 0) {
                self->mode = 1;
            } else if (self->mode == 1) {
                self->pending = 0;
                self->second = 0;
                self->mode = 0;
            }
        }
        break;
    case StateMachine::kEventLeave:
        self->ClearPending();
        break;
    default:
        break;
    }
}
