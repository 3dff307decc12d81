#pragma once
// PulseStates: the three-state pulse of one script class. State 0 rests (bit 1); state 1 rises
// (bits 0 and 2) and after 0.5 s sets bit 3, moving on to state 2 after 1.5 s; state 2 holds bits
// 0, 2, 3 and 4. The owner sends event 1 with the frame's seconds every frame. Main thread only.
#include <cstdint>

#include "entity/util/StateMachine.h"

class PulseStates {
public:
    void Start() { m_machine.Start(this, &PulseStates::Lookup); }
    void ChangeState(int32_t state) { m_machine.ChangeState(state); }
    void Update(float seconds) { m_machine.Send(StateMachine::kEventUpdate, &seconds); }

    int32_t GetState() const { return m_machine.GetState(); }
    uint32_t flags = 0;
    float longTimer = 0.0f;
    float shortTimer = 0.0f;

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void Resting(void* owner, int32_t event, void* argument);
    static void Rising(void* owner, int32_t event, void* argument);
    static void Holding(void* owner, int32_t event, void* argument);
    SimpleStateMachine m_machine;
};
