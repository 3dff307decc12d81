#pragma once
// ActionRequestComponent (type 11): a character's queued action requests. So far it holds the
// two pending action commands and the reference held at the request slot; the character-state
// subsystem fills in the rest. Destroying it resets both commands to zero and releases the held
// reference. Main thread.
#include <cstdint>

#include "entity/core/Component.h"

class RefCountedObject;

struct PendingActionCommand {
    uint32_t words[8] = {};
};

class ActionRequestComponent final : public TypedComponent<ActionRequestComponent> {
public:
    ActionRequestComponent() = default;
    ~ActionRequestComponent() override;

    PendingActionCommand pending[2];
    // Takes over one reference of the caller's.
    void HoldRequest(RefCountedObject* object);
    RefCountedObject* GetHeldRequest() const { return m_held; }

private:
    RefCountedObject* m_held = nullptr;
};
