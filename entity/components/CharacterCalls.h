#pragma once
// The posted-call types of the character components' frame phases. Each carries a copy of the
// phase's frame timer; every item (a component of the manager's live list) works on its own copy
// scaled by its entity's time scale.
#include "game/jobs/PostedCall.h"
#include "platform/core/DeltaTimer.h"

class CharacterBodyComponent;
class CharacterComponent;
class Component;

// A call whose items see the phase timer scaled by their entity's time scale.
class TimedComponentCall : public PostedCall {
public:
    explicit TimedComponentCall(const DeltaTimer& timer) : m_timer(timer) {}

protected:
    // The timer for the component's entity (unscaled without an entity).
    DeltaTimer ScaledFor(const Component& component) const;
    const DeltaTimer& PhaseTimer() const { return m_timer; }

private:
    DeltaTimer m_timer;
};

// Body phase 1: the body takes the entity's place and the frame time.
class CharacterBodySyncCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override;
};

// Body phase 2: the wanted place and velocity go to the collision body.
class CharacterBodyPrePhysicsCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override;
};

// Body phase 3: the entity moves to where the collision body ended up.
class CharacterBodyPostPhysicsCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override;
};

// The character passes posted over the character manager's live list.
// Phase 354: every character's ground probe with its scaled frame time.
class CharacterGroundProbeCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override;
};

// Phase 299: every character's foot contacts advance with its scaled frame time.
class CharacterFootContactCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override;
};

// Phase 223: every character gathers the contacts of its hit volumes.
class CharacterOverlapCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override;
};

// Phase 238: every character works out its push-out from those contacts.
class CharacterRayCheckCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override;
};
