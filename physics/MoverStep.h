#pragma once
// The records of one character mover step: what the controller hands the mover (MoverStepInput)
// and what the mover answers (MoverStepOutput). Plain values; positions are physics-world space.
#include "host/kit/kit_math.h"
#include "physics/CollisionFilter.h"

#include <cstdint>

struct MoverStepInput {
    int64_t ownBody = -1;  // the character's kit body: its flags are read, its hits ignored
    int32_t level = 4;     // the controller's level (0 to 4)
    CollisionFilterWord filterWord = 0;  // filter of every cast the mover makes
    float tuningValue = 0.5f;            // carried
    uint8_t rising = 0;                  // the wanted velocity points upward: no support is looked for
    uint8_t keepGrounded = 0;            // enables the ground hold and the settle step
    uint8_t followSupportPlane = 0;      // the slide follows the support plane even when unsupported
    uint8_t spare = 0;
    kit::Vec4 velocity;      // wanted velocity, units per second
    kit::Vec4 fallVelocity;  // the landing test reads its y
    kit::Vec4 foot;          // bottom of the shape
    kit::Vec4 centre;        // centre of the shape
};

struct MoverStepOutput {
    kit::Vec4 foot;
    kit::Vec4 centre;
    kit::Vec4 velocity;

    void CopyFrom(const MoverStepInput& input)
    {
        foot = input.foot;
        centre = input.centre;
        velocity = input.velocity;
    }
};

// The frame delta the movers step with: the world system's frame timer in seconds, clamped to
// [1.1920929e-7, 1] (the smallest step without a system or timer).
float MoverFrameDelta();
