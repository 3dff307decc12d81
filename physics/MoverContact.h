#pragma once
// MoverContact: one contact the character mover gathered, with the surface feature (a triangle
// or a quad) it touched, and the comparisons the mover runs between contacts. Plain values.
#include "host/kit/kit_math.h"
#include "physics/HitFeature.h"

#include <cstdint>

struct Segment;

struct MoverContact {
    kit::Vec4 point;        // contact point on the hit surface
    kit::Vec4 shapeCentre;  // centre of the cast shape at contact
    kit::Vec4 normal;       // contact normal, towards the shape
    float distance = 0.0f;  // travel along the cast until the contact
    int64_t body = -1;      // kit body id
    kit::ShapeKey shapeKey = kit::kInvalidShapeKey;
    uint8_t excluded = 0;   // ignored by the support and slide algorithms
    HitFeature feature;     // the touched polygon (3 or 4 vertices) and its normal

    // End points of edge i (a triangle's (0,1), (1,2), (2,0); a quad's (0,1) ... (3,0));
    // false unless the polygon has 3 or 4 vertices and i names one of its edges.
    bool GetEdge(int32_t i, kit::Vec4* a, kit::Vec4* b) const;
    // Whether the line passes through the polygon (a quad as its two triangles).
    bool LineCrossesFeature(const Segment& line) const;
};

// The feature is a slope the mover may walk (below `limitDegrees` from the vertical) and not
// the face the contact lies on (their normals more than 1 degree apart).
bool IsWalkableEdge(const MoverContact& contact, float limitDegrees);
// Features in one plane: normals within 1 degree and first vertices at the same plane distance.
bool SameFeaturePlane(const MoverContact& a, const MoverContact& b);
// The same polygon: equal vertices, or a triangle that is one half of a quad.
bool SameFeature(const MoverContact& a, const MoverContact& b);
// The first feature vertex within 0.01 of the contact point.
bool FindVertexAtContact(const MoverContact& contact, int32_t* index, kit::Vec4* vertex);
// Shape centres within 0.03 and normals with a dot product of at least `cosineLimit`.
bool SameSupport(const MoverContact& a, const MoverContact& b, float cosineLimit);
// The switches of a mover cast: an edge-on contact (face normal . contact normal below sin 1
// degree) and a steep one (face normal y below sin 1 degree) are dropped when asked.
bool ContactExcludedBySwitches(const MoverContact& contact, bool excludeEdgeOn, bool excludeSteep);
// An earlier one of `contacts[0, kept)` at the same distance (within 2.98e-6) touched the same
// feature as `candidate`.
bool RepeatsEarlierContact(const MoverContact* contacts, int32_t kept, const MoverContact& candidate);
