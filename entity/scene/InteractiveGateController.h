#pragma once
// Scene controller kind 2: drives an interactive gate (a type-20 object of the interactive object
// manager, named by its layout id) to the position its requesters' state asks for: requester
// states 1 to 3 and 5 close it, 6 opens it; in mode 3 the idle controller opens it and holds the
// scene controller list's counted hold until it is open. It waits while the gate moves or the
// player's character is busy with a behaviour module, closes a gate that reports trouble, and
// tells the scripts (event 4003) when its part is played: at once, or once the gate has closed.
// The requester's option key configures it: word 0 the option byte, word 1 the mode. Main thread
// only.
#include <cstdint>

#include "entity/scene/SceneController.h"
#include "entity/util/StateMachine.h"
#include "world/InteractiveObjectManager.h"

class InteractiveGateController final : public SceneController, private InteractiveGateWatcher {
public:
    static constexpr uint32_t kNoticeEvent = 4003;
    static constexpr int64_t kNoticeAtOnce = 1002;
    static constexpr int64_t kNoticeClosed = 1003;

    explicit InteractiveGateController(const SceneControllerRequest& request);
    ~InteractiveGateController() override;

    void Configure(const SceneControllerRequest& request) override;
    void SetState(int32_t state) override;
    void Update(DeltaTimer& timer) override;
    bool IsComplete() override { return m_complete; }
    void AllowComplete() override;
    void Finish() override;

    int32_t GetMachineState() const { return m_machine.GetState(); }
    int32_t GetMode() const { return m_mode; }
    int32_t GetWantedPosition() const { return m_wanted; }
    bool IsHoldingList() const { return m_holding; }

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void Handler(void* owner, int32_t event, void* argument);
    void OnGateReport(int32_t kind) override;
    void OnGateRemoved() override;
    InteractiveGate* FindGate() const;
    // Moves the gate towards the wanted position; true once it rests there.
    bool DriveGate();
    // Sends the notice once per state; true once sent.
    bool Notify();
    void Wait(InteractiveGate& gate);
    void Unregister();
    void SetListHold(bool on);
    // Entering a state with a gate: look afresh, drive and notify.
    void Begin();

    SimpleStateMachine m_machine;
    InteractiveGate* m_registeredWith = nullptr;
    int32_t m_wanted = 0;
    int32_t m_mode = 0;
    bool m_alternative = false;
    bool m_notifyAtOnce = false;
    bool m_p = false;
    bool m_q = false;
    bool m_done = false;
    bool m_complete = false;
    bool m_completeAllowed = false;
    bool m_forceMove = false;
    bool m_notified = false;
    bool m_holding = false;
};
