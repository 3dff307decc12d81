#pragma once
// The requests of the shape sweeps of the physics query interface: a flat quadrilateral, an
// oriented box, a capsule (with the analysis of its first contacts as ground support, or
// reporting every hit) and the test whether anything crosses a small cube. Plain values.
#include "physics/CollisionFilter.h"
#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

#include <cstdint>

class SceneNode;
struct MoverContact;

struct QuadCastRequest {
    LayerMask layerMask = 0;
    LayerMask secondaryLayerMask = 0;
    Matrix44 placement = Matrix44::Identity();  // world space
    Vector3 start;                               // world space
    Vector3 end;
    Vector3 vertices[4];  // in the placement's space
    uint32_t shapeWord = 0;
    uint8_t upward = 0;  // drop hits on faces that do not face upwards
    uint8_t closestBodyOnly = 0;
    uint8_t collectorHint = 0;
};

struct QuadHit {
    Vector3 point;
    Vector3 secondPoint;
    Vector3 normal;
    uint8_t hit = 0;
};

struct BoxCastRequest {
    SceneNode* frameNode = nullptr;
    Vector3 framePosition;
    Vector3 frameRotation;
    Vector3 start;  // the caller's frame
    Vector3 end;
    LayerMask layerMask = 0;
    Vector3 halfExtents;
    Vector3 boxRotation;  // Euler angles
    Vector3 boxOffset;    // of the box's centre from the sweep's start
    uint8_t upward = 0;
};

struct CapsuleCastRequest {
    LayerMask layerMask = 1;
    LayerMask secondaryLayerMask = 0;
    Matrix44 placement = Matrix44::Identity();  // world space
    // In the placement's space: the sweep, and the capsule's segment ends at +/- halfAxis.
    Vector3 start;
    Vector3 end;
    Vector3 halfAxis;
    float radius = 0.1f;
    float sixContactTolerance = 0.25f;  // height tolerance of the six-contact analysis
    float contactTolerance = 0.05f;     // height tolerance of the multi-contact analysis
    uint8_t upward = 0;
    uint8_t retry = 0;  // sweep once more when the first sweep dropped hits and found nothing
    uint8_t closestBodyOnly = 0;
    uint8_t collectorHint = 0;
    uint8_t supportAnalysis = 0;
    uint8_t sixContacts = 0;
};

struct CubeTestRequest {
    SceneNode* frameNode = nullptr;
    Vector3 framePosition;
    Vector3 frameRotation;
    Vector3 centre;  // the caller's frame
    float halfSize = 0.0f;
    LayerMask layerMask = 0;
};

// The ground support of a capsule's first contacts: moves the supporting contact to the front
// (merging a pair that supports together) and answers the support flag (1: the capsule does not
// stand on a flat face). `count` contacts, at least 1, in sweep order.
uint8_t AnalyseCapsuleSupport(const CapsuleCastRequest& request, MoverContact* contacts, int32_t count);
