#pragma once
// CharacterStateComponent (type 12): a character's state machine. So far it owns its battle-
// action controller, which the character-state subsystem supplies (destroying the component
// destroys the controller), keeps the state slot last asked for, whether the current state
// carries a battle action, the ordered list of state handlers that other components add, and
// the slot of its current action motion (destroyed with the component). Main thread.
#include <cstdint>
#include <memory>

#include "entity/core/Component.h"
#include "game/services/ActionMotionSlot.h"

struct DataRow;
class TargetPoint;

// A battle action the controller runs: its row of data table 16 (null: none).
struct BattleAction {
    const DataRow* row = nullptr;
    // The variant of the action that plays (an action id; 0: the action itself).
    uint32_t activeVariant = 0;
};

// The controller's interface, filled in by the character-state subsystem.
class BattleActionController {
public:
    virtual ~BattleActionController() = default;
    // The battle action running now, or null.
    virtual const BattleAction* GetActiveAction() const { return nullptr; }
    // Whether the current battle action aims at a target of its own, and that target.
    virtual bool OverridesTarget() const { return false; }
    // The value the battle action gives its attacks' snapshots (0: none).
    virtual uint32_t GetStatContext() const { return 0; }
    virtual TargetPoint* GetActionTarget() const { return nullptr; }
    // Whether the running battle action may be cut short now, and cutting it short (blending
    // out over the time; the mode is the interrupter's).
    virtual bool AllowsInterrupt() const { return false; }
    virtual void InterruptAction(float blendTime, uint32_t mode) { (void)blendTime, (void)mode; }
};

// A handler that takes part in a character's states; listed by priority, higher first. The
// list links it; its owner unlinks it before it goes.
class CharacterStateHandler {
public:
    explicit CharacterStateHandler(int32_t priority = 100, uint32_t kind = 0) : m_priority(priority), m_kind(kind) {}
    virtual ~CharacterStateHandler() = default;
    int32_t GetPriority() const { return m_priority; }
    uint32_t GetKind() const { return m_kind; }
    CharacterStateHandler* GetNext() const { return m_next; }

private:
    friend class CharacterStateComponent;
    int32_t m_priority;
    uint32_t m_kind;
    CharacterStateHandler* m_next = nullptr;
};

class CharacterStateComponent final : public TypedComponent<CharacterStateComponent> {
public:
    // A new handler of the kind (3: the follower's state handler), owned by the caller.
    static std::unique_ptr<CharacterStateHandler> CreateHandler(uint32_t kind)
    {
        return std::make_unique<CharacterStateHandler>(100, kind);
    }

    // Inserts the handler before the first one of lower priority (after those of equal priority).
    void AddHandler(CharacterStateHandler* handler)
    {
        CharacterStateHandler** at = &m_firstHandler;
        while (*at != nullptr && (*at)->m_priority >= handler->m_priority) {
            at = &(*at)->m_next;
        }
        handler->m_next = *at;
        *at = handler;
    }
    // Unlinks the handler when it is listed.
    void RemoveHandler(CharacterStateHandler* handler)
    {
        for (CharacterStateHandler** at = &m_firstHandler; *at != nullptr; at = &(*at)->m_next) {
            if (*at == handler) {
                *at = handler->m_next;
                handler->m_next = nullptr;
                return;
            }
        }
    }
    CharacterStateHandler* GetFirstHandler() const { return m_firstHandler; }

    // Asks for the state of the slot (at once or at the next state update).
    void ChangeState(uint32_t slot, bool atOnce)
    {
        m_stateSlot = slot;
        m_changeAtOnce = atOnce;
    }
    uint32_t GetStateSlot() const { return m_stateSlot; }
    bool IsChangeAtOnce() const { return m_changeAtOnce; }
    // Asks for a state of the class (at once or at the next state update) instead of a slot.
    void ForceStateClass(uint32_t classId, bool atOnce)
    {
        m_forcedClass = classId;
        m_changeAtOnce = atOnce;
        pendingStateClass = classId;
    }
    uint32_t GetForcedStateClass() const { return m_forcedClass; }
    // The state set (data table 124 row) the states come from; switching it drops the current
    // and the pending state.
    uint32_t GetStateSetId() const { return m_stateSetId; }
    void SwitchStateSet(uint32_t stateSetId)
    {
        m_stateSetId = stateSetId;
        currentStateClass = 0;
        pendingStateClass = 0;
        currentStateKind = 0;
    }
    // Interrupts the running battle action (when the controller has one) over the blend time.
    void InterruptBattleAction(float blendTime)
    {
        if (battleActionController != nullptr && battleActionController->GetActiveAction() != nullptr) {
            battleActionController->InterruptAction(blendTime, 0);
        }
    }
    // The slot a state asked to go to next (0: none).
    uint32_t requestedSlot = 0;
    // The classes of the current and of the pending state (0: none).
    uint32_t currentStateClass = 0;
    uint32_t pendingStateClass = 0;
    // Whether the current state reports a battle action.
    bool CurrentStateHasBattleAction() const { return currentStateBattleAction; }

    std::unique_ptr<BattleActionController> battleActionController;
    bool currentStateBattleAction = false;
    // The kind its current state reports (0: no current state).
    uint32_t currentStateKind = 0;
    // The action motion that moves the character for the length of its current action.
    ActionMotionSlot actionMotion;

private:
    CharacterStateHandler* m_firstHandler = nullptr;
    uint32_t m_stateSlot = 0;
    uint32_t m_forcedClass = 0;
    uint32_t m_stateSetId = 0;
    bool m_changeAtOnce = false;
};
