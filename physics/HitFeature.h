#pragma once
// HitFeature: the surface a cast or contact touched: a face polygon of three or four vertices,
// its unit normal and centre, and the compound child that was hit. Curved shapes get a
// substitute polygon (a quad tangent at the hit point) so that every hit has a face. All
// positions are in the physics world's space.
//
// A HitFeatureContext belongs to one thread at a time and reads one world; its callers hold
// that world's read access while features are built.
#include "host/kit/kit_math.h"
#include "host/kit/kit_shape.h"

#include <cstdint>

class PhysicsWorldPair;
namespace kit {
class Reader;
class World;
}

enum class HitFeatureKind : int32_t {
    None = 0,
    HeightField = 1,
    Box = 2,
    Sphere = 3,
    Capsule = 4,
    Mesh = 5,
    CompoundPolygon = 6,
    CompoundPrimitive = 7,
    CompoundConvex = 8,
    Convex = 9,
};

struct HitFeature {
    const kit::Shape* childShape = nullptr;
    HitFeatureKind kind = HitFeatureKind::None;
    int32_t vertexCount = 0;
    kit::Vec4 vertices[4];
    kit::Vec4 normal;
    kit::Vec4 centre;
};

// Six face indices of a box, -1 for an empty slot.
using BoxFaceList = int32_t[6];

// The faces of a box (placed by `transform`) whose plane lies within [-0.03, 0.003] of the
// point, in face order; when none does, the single nearest face. False for another shape kind.
bool FindBoxFacesOfShape(const kit::Shape& box, const kit::QsTransform& transform, kit::Vec4 point, BoxFaceList faces);

class HitFeatureContext {
public:
    HitFeatureContext(PhysicsWorldPair* worlds, int32_t world);
    // Over a kit world of the caller's own (tools and tests).
    explicit HitFeatureContext(const kit::World* world);
    // Over the reader of a world whose access the caller holds.
    explicit HitFeatureContext(const kit::Reader* reader) : m_reader(reader) {}

    // True when the body is live and a box; fills the face list.
    bool FindBoxFaces(int64_t body, kit::Vec4 point, BoxFaceList faces);
    // Face `face` (+x, -x, +y, -y, +z, -z) of a live box body.
    bool GetBoxFace(int64_t body, int32_t face, HitFeature* out);
    // The feature of a hit on the body at the point with the hit normal; false when none can
    // be made (dead body, a shape kind without features, a degenerate face).
    bool GetHitFeature(int64_t body, kit::ShapeKey key, kit::Vec4 point, kit::Vec4 normal, HitFeature* out);
    // The surface data of a feature hit at `point` in the shape user data layout: a compound
    // child's own user data; the height-field cell's attribute under the body's filter word;
    // otherwise the body's filter word in the high half. False for a dead body, a cell without
    // attribute and kinds without surface data.
    bool GetHitSurfaceData(int64_t body, kit::Vec4 point, const HitFeature& feature, uint64_t* out) const;

    // Decodes the triangle under the key of a live mesh or height-field body (or of such a
    // compound child) and keeps it with the body's transform until the next bind; false (and
    // unbound) otherwise.
    bool BindLeaf(int64_t body, kit::ShapeKey key);
    int64_t BoundBody() const { return m_body; }
    kit::ShapeKey BoundKey() const { return m_key; }

private:
    const kit::Shape* LiveShape(int64_t body, kit::QsTransform* transform) const;

    kit::QsTransform m_transform;
    kit::LeafPolygon m_leaf;
    int64_t m_body = -1;
    kit::ShapeKey m_key = kit::kInvalidShapeKey;
    const kit::Reader* m_reader = nullptr;
};
