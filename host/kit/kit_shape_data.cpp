// Shapes from the container's shape descriptions.
#include "host/kit/kit_container.h"
#include "host/kit/kit_shape.h"

#include <cstdint>
#include <vector>

namespace kit {

Shape* MakeShapeFromData(const ShapeData& data)
{
    switch (data.kind) {
    case ShapeKind::Box:
        return MakeBox(data.halfExtents);
    case ShapeKind::Sphere:
        return MakeSphere(data.radius);
    case ShapeKind::Capsule:
        return MakeCapsule(data.a, data.b, data.radius);
    case ShapeKind::ConvexHull:
        return MakeConvex(data.points.data(), static_cast<int>(data.points.size()), data.radius);
    case ShapeKind::Mesh: {
        if (data.indices.size() % 3 != 0 || data.indices.size() > static_cast<size_t>(INT32_MAX))
            return nullptr;
        std::vector<int32_t> indices;
        indices.reserve(data.indices.size());
        for (uint32_t i : data.indices) {
            if (i > static_cast<uint32_t>(INT32_MAX))
                return nullptr;
            indices.push_back(static_cast<int32_t>(i));
        }
        return MakeMesh(data.points.data(), static_cast<int>(data.points.size()), indices.data(),
                        static_cast<int>(indices.size() / 3));
    }
    case ShapeKind::None:
        break;
    }
    return nullptr;
}

}  // namespace kit
