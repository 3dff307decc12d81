#pragma once
// The character mover's parameters: its shape (the head, MoverShapeParams, which the shape
// builder also reads), its slope and step limits, the controller kind that says which controller
// drives the character, and the mover kind. Plain values, copied by value.
#include <cstdint>

struct MoverShapeParams {
    static constexpr uint32_t kCapsule = 4;
    static constexpr uint32_t kCylinder = 8;

    uint32_t kind = kCapsule;
    float radius = 0.0f;
    float halfHeight = 0.0f;  // half length of a capsule's core segment, half height of a cylinder
    float convexRadius = 0.0f;
    int32_t segmentCount = 0;  // ring points of a cylinder
};

struct MoverParams {
    static constexpr int32_t kLandingMover = 0;
    static constexpr int32_t kProbeMover = 1;
    static constexpr int32_t kHullMover = 2;

    MoverShapeParams shape;
    uint8_t reserved[12] = {};  // carried, never read
    float slopeLimit = 45.5f;   // degrees: the steepest walkable surface
    float stepHeight = 0.55f;   // the highest step climbed
    // 0: the mover controller, 1: the rigid-body controller. The movers read its low byte as
    // the ground-ray switch: 1 makes their queries measure the ground height with a ray first.
    uint32_t controllerKind = 0;
    int32_t moverKind = kLandingMover;

    bool GroundRay() const { return (controllerKind & 0xFF) == 1; }
};
