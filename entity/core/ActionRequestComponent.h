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

struct PendingActionCommand {
    uint32_t words[8] = {};
};

class ActionRequestComponent final : public TypedComponent<ActionRequestComponent> {
public:
    ActionRequestComponent() = default;
    ~ActionRequestComponent() override;

    PendingActionCommand pending[2];
    // Set while the character may take no new request.
    uint8_t lockByte = 0;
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
    RefCountedObject* m_held = nullptr;
    ActionSource* m_currentSource = nullptr;
    ActionSource* m_fallbackSource = nullptr;
    CurrentAction* m_currentAction = nullptr;
    BattleActionRequest m_pendingRequest;
    bool m_hasPendingRequest = false;
    bool m_pendingForced = false;
};
