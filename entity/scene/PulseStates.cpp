#include "entity/scene/PulseStates.h"

SimpleStateMachine::Handler PulseStates::Lookup(int32_t state)
{
    static const SimpleStateMachine::Handler handlers[3] = {&PulseStates::Resting, &PulseStates::Rising,
                                                            &PulseStates::Holding};
    return handlers[state];
}

void PulseStates::Resting(void* owner, int32_t event, void*)
{
    auto* self = static_cast<PulseStates*>(owner);
    if (event == StateMachine::kEventEnter) {
        self->flags = (self->flags & ~0x1Du) | 0x2u;
    }
}

void PulseStates::Rising(void* owner, int32_t event, void* argument)
{
    auto* self = static_cast<PulseStates*>(owner);
    switch (event) {
    case StateMachine::kEventEnter:
        self->flags = (self->flags & ~0x1Au) | 0x5u;
        self->longTimer = 1.5f;
        self->shortTimer = 0.5f;
        break;
    case StateMachine::kEventUpdate: {
        const float seconds = *static_cast<const float*>(argument);
        self->longTimer -= seconds;
        self->shortTimer -= seconds;
        if (self->shortTimer <= 0.0f) {
            self->shortTimer = 0.0f;
            self->flags |= 0x8u;
        }
        if (self->longTimer <= 0.0f) {
            self->m_machine.ChangeState(2);
        }
        break;
    }
    case StateMachine::kEventLeave:
        self->longTimer = 0.0f;
        self->shortTimer = 0.0f;
        break;
    default:
        break;
    }
}

void PulseStates::Holding(void* owner, int32_t event, void*)
{
    auto* self = static_cast<PulseStates*>(owner);
    if (event == StateMachine::kEventEnter) {
        self->flags = (self->flags & ~0x2u) | 0x1Du;
    }
}
