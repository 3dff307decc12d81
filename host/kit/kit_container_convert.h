#pragma once
// Conversions between the container's stored types and the kit's own (private to the kit's
// container reader and writer).
#include "host/kit/kit_container.h"
#include "host/kit/kit_container_generated.h"

#include <cstring>
#include <vector>

namespace kit::convert {

static_assert(sizeof(schema::Transform) == sizeof(QsTransform), "stored transforms are kit transforms");

inline QsTransform ToTransform(const schema::Transform* t)
{
    QsTransform out;
    if (t != nullptr)
        std::memcpy(static_cast<void*>(&out), t, sizeof(out));
    return out;
}

inline schema::Transform FromTransform(const QsTransform& t)
{
    schema::Transform out;
    std::memcpy(static_cast<void*>(&out), &t, sizeof(out));
    return out;
}

inline Vec4 ToVec(const schema::Vec3* v)
{
    return v != nullptr ? Vec4{v->x(), v->y(), v->z(), 0.0f} : Vec4{};
}

inline schema::Vec3 FromVec(Vec4 v)
{
    return schema::Vec3(v.x, v.y, v.z);
}

template <typename T>
std::vector<T> ToStd(const flatbuffers::Vector<T>* vector)
{
    return vector != nullptr ? std::vector<T>(vector->begin(), vector->end()) : std::vector<T>();
}

inline std::vector<QsTransform> ToTransforms(const flatbuffers::Vector<const schema::Transform*>* vector)
{
    std::vector<QsTransform> out;
    if (vector != nullptr && vector->size() > 0) {
        out.resize(vector->size());
        std::memcpy(static_cast<void*>(out.data()), vector->Data(), vector->size() * sizeof(QsTransform));
    }
    return out;
}

inline std::vector<Vec4> ToPoints(const flatbuffers::Vector<const schema::Vec3*>* vector)
{
    std::vector<Vec4> out;
    if (vector != nullptr) {
        for (const schema::Vec3* v : *vector)
            out.push_back(ToVec(v));
    }
    return out;
}

inline ShapeData ToShape(schema::Shape type, const void* shape)
{
    ShapeData out;
    switch (type) {
    case schema::Shape::Box: {
        auto box = static_cast<const schema::Box*>(shape);
        out.kind = ShapeKind::Box;
        out.halfExtents = ToVec(box->half_extents());
        out.radius = box->convex_radius();
        break;
    }
    case schema::Shape::Sphere:
        out.kind = ShapeKind::Sphere;
        out.radius = static_cast<const schema::Sphere*>(shape)->radius();
        break;
    case schema::Shape::Capsule: {
        auto capsule = static_cast<const schema::Capsule*>(shape);
        out.kind = ShapeKind::Capsule;
        out.a = ToVec(capsule->a());
        out.b = ToVec(capsule->b());
        out.radius = capsule->radius();
        break;
    }
    case schema::Shape::ConvexHull: {
        auto hull = static_cast<const schema::ConvexHull*>(shape);
        out.kind = ShapeKind::ConvexHull;
        out.points = ToPoints(hull->points());
        out.radius = hull->convex_radius();
        break;
    }
    case schema::Shape::Mesh: {
        auto mesh = static_cast<const schema::Mesh*>(shape);
        out.kind = ShapeKind::Mesh;
        out.points = ToPoints(mesh->vertices());
        out.indices = ToStd(mesh->indices());
        break;
    }
    default:
        break;
    }
    return out;
}

}  // namespace kit::convert
