#pragma once
// CameraFocusRecord: what a camera follows: a sector node, the id of the followed thing and four
// points relative to the node (the focus point first, the anchor point second), with the
// counters and pointers the camera update keeps beside them. Plain data, owned by its camera;
// main thread.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class SceneNode;

struct CameraFocusRecord {
    SceneNode* sector = nullptr;
    int32_t id = -1;
    Vector3 points[4];
    uint32_t counters[2] = {};
    void* pointers[2] = {};

    // No node, id -1, zero points, counters and pointers.
    void Init() { *this = CameraFocusRecord{}; }
    WorldPosition GetFocusPosition() const { return WorldPosition{sector, points[0]}; }
    WorldPosition GetAnchorPosition() const { return WorldPosition{sector, points[1]}; }
};
