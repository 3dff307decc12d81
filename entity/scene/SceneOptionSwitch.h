#pragma once
// SceneOptionSwitch: the script system's two-state option switch (0 idle, 1 active). Idle marks
// status bit 0; active marks bit 1 and, while an option is pending, steps its mode from 0 to 1 and
// then drops the pending option. Stepped every frame; main thread only.
#include <cstdint>

#include "entity/util/StateMachine.h"

class SceneOptionSwitch {
public:
    static constexpr uint32_t kIdleBit = 1u << 0;
    static constexpr uint32_t kActiveBit = 1u << 1;

    SceneOptionSwitch() { m_machine.Start(this, &SceneOptionSwitch::Lookup); }
    SceneOptionSwitch(const SceneOptionSwitch&) = delete;
    SceneOptionSwitch& operator=(const SceneOptionSwitch&) = delete;

    void ChangeState(int32_t state) { m_machine.ChangeStateIfDifferent(state); }
    void Update() { m_machine.Send(StateMachine::kEventUpdate, nullptr); }
    int32_t GetState() const { return m_machine.GetState(); }

    uint32_t status = 0;
    // The pending option: its mode and two bytes (the first says one is pending), and a value.
    int32_t mode = 0;
    uint8_t pending = 0;
    uint8_t second = 0;
    int32_t value = 0;

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void IdleHandler(void* owner, int32_t event, void* argument);
    static void ActiveHandler(void* owner, int32_t event, void* argument);
    void ClearPending();

    SimpleStateMachine m_machine;
};
