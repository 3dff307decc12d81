#pragma once
// SceneResultController: how a scene or encounter script shows its result. A four-state machine
// (0 idle, 1 armed, 2 result, 3 idle again) switched by the owning script: armed and result keep
// the script's scene-option request (flag 15) and its entry in the scene-option list; the result
// state holds the exclusive result request (flag 2) and so starts the battle result sequence, or,
// in stage mode, tells the stage rules instead. Only one script at a time may hold the request: a
// refused request is retried on every update until granted or until the state is left. While it
// waits for the game clock to run again (event 10002) after the result, that event clears pooled
// objects and suspends gameplay. Embedded in its script; main thread only.
#include <cstdint>

#include "entity/scene/ScriptRequestFlags.h"
#include "entity/util/StateMachine.h"

struct SceneResultDescription {
    // The owning script, named in its scene-option entry.
    int32_t ownerKind = 0;
    int32_t ownerId = 0;
    int32_t resultKind = 0;
    uint8_t useStageRules = 0;
    uint8_t resultOption = 0;
    uint8_t waitForEvent = 0;
    uint8_t keepObjects = 0;
    uint8_t keepQueries = 0;
    // The option pairs of the scene-option entry.
    uint8_t a1 = 0;
    uint8_t a2 = 0;
    uint8_t b1 = 0;
    uint8_t b2 = 0;
};

class SceneResultController {
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kArmed = 1;
    static constexpr int32_t kResult = 2;
    static constexpr int32_t kIdleAgain = 3;
    // Status bits.
    static constexpr uint32_t kOptionHeld = 1u << 0;
    static constexpr uint32_t kResultHeld = 1u << 1;
    static constexpr uint32_t kResultPending = 1u << 2;
    static constexpr uint32_t kWaitingForEvent = 1u << 3;
    static constexpr uint32_t kResumeEvent = 10002;

    // The owner's request key stays the owner's; the machine starts in state 0.
    void Start(RequestHolderKey ownerKey, const SceneResultDescription& description);
    void ChangeState(int32_t state) { m_machine.ChangeStateIfDifferent(state); }
    // The owner's per-frame update (event 1).
    void Update() { m_machine.Send(StateMachine::kEventUpdate, nullptr); }
    bool IsResultBusy() const;
    // Event 10002 ends the wait (only while waiting) with the clean-up.
    void OnGameEvent(uint32_t eventId);

    int32_t GetState() const { return m_machine.GetState(); }
    uint32_t GetStatus() const { return m_status; }

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void IdleHandler(void* owner, int32_t event, void* argument);
    static void ArmedHandler(void* owner, int32_t event, void* argument);
    static void ResultHandler(void* owner, int32_t event, void* argument);
    void SetOptionEntry(bool on);
    void SetResultRequest(bool on);
    void SetStatus(uint32_t bit, bool on) { m_status = on ? (m_status | bit) : (m_status & ~bit); }

    SimpleStateMachine m_machine;
    RequestHolderKey m_owner = nullptr;
    SceneResultDescription m_description;
    uint32_t m_status = 0;
};
