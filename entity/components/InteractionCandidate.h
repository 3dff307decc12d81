#pragma once
// The interaction candidate the character's interaction search holds: a point of a placed object
// near the character with what the object says about itself, and the interactions it offers.
// The traversal and interaction checks read it. Plain record; main thread.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

struct InteractionCandidate {
    // Bits of `flags`: the interactions the candidate offers.
    static constexpr uint64_t kClimb = uint64_t(1) << 0;
    static constexpr uint64_t kKind119 = uint64_t(1) << 2;
    static constexpr uint64_t kKind117 = uint64_t(1) << 5;
    static constexpr uint64_t kInteractionPoint = uint64_t(1) << 6;
    static constexpr uint64_t kAirInteractionPoint = uint64_t(1) << 7;
    static constexpr uint64_t kVaultable = uint64_t(1) << 10;

    WorldPosition point;        // the candidate's sector node and point
    uint32_t layoutId = 0;      // the placed object's layout id
    // The object: its attach point, rotation (Euler angles), size (width, height, depth), scale.
    WorldPosition attachPoint;
    Vector3 rotation;
    Vector3 size;
    float scale = 1.0f;
    Vector3 direction;          // the interaction direction (horizontal)
    uint64_t flags = 0;
    // The interaction point the candidate offers: where, two values and the yaw to face.
    uint8_t hasInteractionPoint = 0;
    WorldPosition interactionPoint;
    uint32_t interactionPair[2] = {};
    float interactionYaw = 0.0f;

    bool Offers(uint64_t bit) const { return (flags & bit) != 0; }
};
