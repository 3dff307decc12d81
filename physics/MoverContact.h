#pragma once
// MoverContact: one contact the character mover gathered, with the surface feature (a triangle
// or a quad) it touched, and the comparisons the mover runs between contacts. Plain values.
#include "host/kit/kit_math.h"
#include "physics/HitFeature.h"

#include <cstdint>

struct MoverContact {
    kit::Vec4 point;        // contact point on the hit surface
    kit::Vec4 shapeCentre;  // centre of the cast shape at contact
    kit::Vec4 normal;       // contact normal, towards the shape
    float distance = 0.0f;  // travel along the cast until the contact
    int64_t body = -1;      // kit body id
    kit::ShapeKey shapeKey = kit::kInvalidShapeKey;
    uint8_t excluded = 0;   // ignored by the support and slide algorithms
    HitFeature feature;     // the touched polygon (3 or 4 vertices) and its normal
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
