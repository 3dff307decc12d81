#pragma once
// The character mover's shape parameters (the head of its MoverParams) and the controller kind
// that says which controller drives the character.
#include <cstdint>

struct MoverShapeParams {
    static constexpr uint32_t kCapsule = 4;
    static constexpr uint32_t kCylinder = 8;

    uint32_t kind = kCapsule;
    float radius = 0.0f;
    float halfHeight = 0.0f;
    float convexRadius = 0.0f;
    int32_t segmentCount = 0;
};

struct MoverParams {
    MoverShapeParams shape;
    // 0: the mover controller.
    uint32_t controllerKind = 0;
};
