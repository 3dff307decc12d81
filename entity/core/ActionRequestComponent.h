#pragma once
// ActionRequestComponent (type 11): a character's queued action requests. So far it holds the
// two pending action commands and the reference held at the request slot; the character-state
// subsystem fills in the rest. Destroying it resets both commands to zero and releases the held
// reference. Main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "gameplay/BattleActionRequest.h"

class ActionSource;
class RefCountedObject;
struct CurrentAction;

struct DataRow;

// Whoever takes a character over by a control mode: told when it gets the character's control-
// mode lock and when it lets it go (with the character's entity id).
class ControlModeRequester {
public:
    virtual void OnControlModeAcquired(uint32_t entityId) = 0;
    virtual void OnControlModeReleased(uint32_t entityId) = 0;

protected:
    ~ControlModeRequester() = default;
};

struct PendingActionCommand {
    uint32_t words[8] = {};
};

class ActionRequestComponent final : public TypedComponent<ActionRequestComponent> {
public:
    ActionRequestComponent() = default;
    ~ActionRequestComponent() override;

    PendingActionCommand pending[2];
    // Flag word: bit 1 is set while a requester holds the control-mode lock (the character then
    // takes no new request).
    static constexpr uint8_t kControlModeLocked = 1u << 1;
    uint8_t lockByte = 0;

    // The control-mode lock: refused (false) without a requester or while it is held; otherwise
    // the requester owns it and hears of it, and when the mode row's byte 22 is set the battle
    // action running now is interrupted at once if it allows that.
    bool AcquireControlModeLock(const DataRow* modeRow, ControlModeRequester* requester);
    // The owner hears that it lets go; the lock bit and the owner are cleared.
    void ReleaseControlModeLock();
    bool IsControlModeLocked() const { return (lockByte & kControlModeLocked) != 0; }
    ControlModeRequester* GetControlModeOwner() const { return m_controlModeOwner; }
    // Takes over one reference of the caller's.
    void HoldRequest(RefCountedObject* object);
    RefCountedObject* GetHeldRequest() const { return m_held; }

    // The action record the character is carrying out, or null (the character states set it
    // while the component is active or the player controller runs an action row for it).
    CurrentAction* GetCurrentAction() const { return m_currentAction; }
    void SetCurrentAction(CurrentAction* action) { m_currentAction = action; }
    // Stores a copy of the request as the pending one (its target counted).
    void SetPendingRequest(const BattleActionRequest& request, bool forced);
    const BattleActionRequest& GetPendingRequest() const { return m_pendingRequest; }
    bool HasPendingRequest() const { return m_hasPendingRequest; }
    bool IsPendingRequestForced() const { return m_pendingForced; }

    // The source the character's actions come from now, and the one it falls back to (both
    // owned by the entity's action-source component).
    ActionSource* GetCurrentSource() const { return m_currentSource; }
    void SetCurrentSource(ActionSource* source) { m_currentSource = source; }
    ActionSource* GetFallbackSource() const { return m_fallbackSource; }
    void SetFallbackSource(ActionSource* source) { m_fallbackSource = source; }
    // The current source becomes the fallback one.
    void FallBackToFallbackSource() { m_currentSource = m_fallbackSource; }

private:
    uint32_t OwnEntityId() const;

    ControlModeRequester* m_controlModeOwner = nullptr;
    RefCountedObject* m_held = nullptr;
    ActionSource* m_currentSource = nullptr;
    ActionSource* m_fallbackSource = nullptr;
    CurrentAction* m_currentAction = nullptr;
    BattleActionRequest m_pendingRequest;
    bool m_hasPendingRequest = false;
    bool m_pendingForced = false;
};
