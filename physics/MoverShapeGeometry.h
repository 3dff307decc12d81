#pragma once
// MoverShapeGeometry: a character mover's upright capsule or cylinder as plain geometry, placed
// at `centre` before each question, and the exact answers the support search and the slide
// need about it: closest points to a contact's polygon, the planes of a contact, the support
// planes and the direction across a contact's edge. CapsuleCore is the capsule's vertical core
// segment. MoverPlane is the record both append to the mover's plane list.
//
// Plain values owned by a mover or its queries; one thread at a time. The cylinder questions
// read the hull vertex list the mover keeps.
#include "host/kit/kit_math.h"
#include "physics/MoverContact.h"
#include "physics/MoverParams.h"

#include <cstdint>

namespace kit {
class Reader;
}

struct MoverClosestPoints {
    kit::Vec4 point;   // on the contact's surface
    kit::Vec4 normal;  // from the contact towards the shape
    float separation = 0.0f;  // negative when penetrating
};

// A plane of the mover's surroundings: a point, the plane normal with the separation or
// distance in w, and the body it belongs to.
struct MoverPlane {
    kit::Vec4 point;
    kit::Vec4 normal;
    int64_t body = -1;
    uint8_t zero[16] = {};
};

// Points of a convex hull about the shape's centre (a cylinder's ring points).
struct HullVertexList {
    const kit::Vec4* points = nullptr;
    int32_t count = 0;
};

class CapsuleCore {
public:
    CapsuleCore(float halfHeight, float radius, kit::Vec4 centre) : m_halfHeight(halfHeight), m_radius(radius), m_centre(centre) {}

    // The core against the contact's polygon; true (false only for a polygon the kit refuses).
    bool ClosestToFeature(const MoverContact& contact, MoverClosestPoints* out) const;
    // From the point to the nearest point of the core segment.
    kit::Vec4 ClampToSegment(kit::Vec4 point) const;
    // The core against a sphere or capsule body of the reader's world; false when the body is
    // gone, of another shape or its axis is degenerate.
    bool ClosestToSphereBody(const kit::Reader& reader, int64_t body, MoverClosestPoints* out) const;
    bool ClosestToCapsuleBody(const kit::Reader& reader, int64_t body, MoverClosestPoints* out) const;

private:
    void FinishFromSurfacePoint(kit::Vec4 surface, kit::Vec4 towardsCore, MoverClosestPoints* out) const;

    float m_halfHeight;
    float m_radius;
    kit::Vec4 m_centre;
};

class MoverShapeGeometry {
public:
    // Shape kind, radius, half height, convex radius and segment count of the parameters.
    void SetParams(const MoverShapeParams& shape);
    // Half height + radius for a capsule, the half height for a cylinder, else 0.
    float HalfExtent() const;
    CapsuleCore Core() const { return CapsuleCore(halfHeight, radius, centre); }

    // Closest points of the shape at `centre` to the contact's polygon; false for other kinds
    // and for a cylinder without hull vertices.
    bool ClosestToFeature(const MoverContact& contact, MoverClosestPoints* out) const;
    // The contact's plane at the shape: its point and normal, w = separation - convex radius.
    void ContactPlane(const MoverContact& contact, MoverPlane* out) const;
    // Two planes along `direction` at the contact's centre.
    bool PlanesAtContact(const MoverContact& contact, kit::Vec4 direction, MoverPlane* first, MoverPlane* second) const;
    // The support plane tilted with the velocity, and the level plane at the lowest point.
    void SupportPlaneAlongVelocity(kit::Vec4 velocity, const MoverContact& support, MoverPlane* out) const;
    void SupportPlaneBelow(const MoverContact& support, MoverPlane* out) const;
    // The level direction across the contact's edge seen from the support's centre; false when
    // the contact's closest normal is parallel to the support's normal.
    bool StepDirection(const MoverContact& support, const MoverContact& contact, kit::Vec4* out) const;

    uint32_t kind = 0;
    float radius = 0.0f;
    float halfHeight = 0.0f;
    float convexRadius = 0.01f;
    int32_t segmentCount = 16;
    kit::Vec4 centre;
    HullVertexList hull;
};
