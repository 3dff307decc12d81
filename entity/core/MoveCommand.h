#pragma once
// MoveCommand: what a navigation agent tells its character to do this frame, and the movement
// record ProcessMoverState fills for the AI (the command, a facing and the link flags). Plain
// values.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

struct MoveCommand {
    static constexpr uint32_t kNone = 0;
    static constexpr uint32_t kStand = 1;      // a direction, no speed
    static constexpr uint32_t kDirection = 2;  // a direction with a speed
    static constexpr uint32_t kTarget = 3;     // a target point
    static constexpr uint32_t kSpeed = 4;      // a speed only

    uint32_t kind = kNone;
    Vector3 vector;  // direction, or target point for kTarget
    float strength = 0.0f;

    // Kinds 1, 2 and 4 with a strength above 1.1920929e-7; kind 3 with such a strength or a target
    // point off zero by more than that in any coordinate; any other kind is not active.
    static bool IsActive(const MoveCommand& command);
};

struct NavigationMoveRecord {
    // Flag bits.
    static constexpr uint32_t kClimbStarts = 0x40;
    static constexpr uint32_t kJumpStarts = 0x2000;
    static constexpr uint32_t kNeedsLink = 0x400000;

    MoveCommand command;
    uint8_t facingValid = 0;
    Vector3 facing;
    uint32_t flags = 0;
    WorldPosition landing;  // for a jump
};
