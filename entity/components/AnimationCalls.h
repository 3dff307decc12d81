#pragma once
// The posted-call types of the animation component manager's frame steps: one animation
// component per item.
#include "entity/components/CharacterCalls.h"

// Step 1: the timeline player's events of each component that runs.
class AnimationTimelineEventCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override;
};

// Step 4: the timeline player's step with the entity's scaled time.
class AnimationTimelineStepCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override;
};

// Step 7: AnimationComponent::Update, then the physics character is handed to the scheduler;
// entity flag 0x1000 is set when it was not taken.
class AnimationUpdateCall final : public TimedComponentCall {
public:
    using TimedComponentCall::TimedComponentCall;
    void RunOne(void* const* slot) override;
};

// Step 8: AnimationComponent::SyncPhysicsPosition.
class AnimationPositionSyncCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override;
};
