#pragma once
// The kit's private bridge to its native geometry and solver library: what the shape, world
// and query sources share. Only the kit's own .cpp files include this header.
#include "host/kit/kit_math.h"
#include "host/kit/kit_shape.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace kit {

inline btVector3 ToNative(Vec4 v) { return btVector3(v.x, v.y, v.z); }
inline Vec4 FromNative(const btVector3& v) { return Vec4(v.x(), v.y(), v.z(), 0.0f); }
inline btQuaternion ToNative(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromNative(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToNativeTransform(const QsTransform& t)
{
    return btTransform(ToNative(t.rotation), ToNative(t.translation));
}

struct CompoundSlot {
    ShapeRef source;    // the shape the caller gave
    ShapeRef used;      // the shape in the compound: the source, or a scaled copy of it
    QsTransform transform;
    uint16_t tag = 0;
};

// The geometry behind a `Shape`.
struct ShapeNative {
    ShapeNative() = default;
    ShapeNative(const ShapeNative&) = delete;
    ShapeNative& operator=(const ShapeNative&) = delete;
    ~ShapeNative()
    {
        // Geometry built in a caller's block is destroyed there, never freed.
        if (shapeInBlock && shape != nullptr)
            shape.release()->~btCollisionShape();
    }

    std::unique_ptr<btCollisionShape> shape;
    bool shapeInBlock = false;
    // Where the native shape sits in the shape's own space (height fields are centred on
    // their bounds natively, ours start at grid sample (0, 0)).
    btTransform offset = btTransform::getIdentity();
    bool hasOffset = false;

    // Parameters kept to rebuild scaled copies.
    Vec4 halfExtents;
    Vec4 capsuleA, capsuleB;
    Vec4 centre;  // spheres
    float radius = 0.0f;

    // Meshes: our copies of the arrays the native mesh reads.
    std::vector<float> meshVertices;
    std::vector<int32_t> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    ShapeRef scaledFrom;  // a scaled mesh wrapper keeps the mesh it wraps

    // Compounds.
    std::vector<CompoundSlot> children;

    // Height fields.
    const HeightSource* heightSource = nullptr;
    Vec4 heightScale;
};

// The native transform of a shape placed at `t` (the offset of a height field applied).
inline btTransform PlaceNative(const ShapeNative& n, const btTransform& t)
{
    return n.hasOffset ? t * n.offset : t;
}

// A height-field cell's key: (row x columns + column) x 2 + triangle.
ShapeKey HeightFieldKey(const ShapeNative& n, int column, int row, const btVector3& localPoint);

}  // namespace kit
