#pragma once
// The shapes the physics layer generates rather than takes from the kit: vertical walls along a
// polyline (a mesh), walls with a height range per point, convex cylinders and sector prisms.
// Every generator answers a new shape reference carrying the caller's user data, or null for
// bad input (which builds nothing). Walls are cut so that no grid edge is longer than 100.
#include "host/kit/kit_math.h"
#include "physics/CollisionFilter.h"

#include <cstdint>
#include <vector>

namespace kit {
class Shape;
}

// 0 both faces, 1 the front face only, 2 the back face only.
enum class WallFaceMode : uint32_t { Both = 0, Front = 1, Back = 2 };

constexpr int32_t kMaxWallColumnsOrRows = 65536;

// A wall's vertices (x, y, z, 1) and triangles (three indices and 0xFFFF).
struct WallGeometry {
    std::vector<kit::Vec4> vertices;
    std::vector<int32_t> triangles;  // four per triangle
    int32_t columns = 0;
    int32_t TriangleCount() const { return static_cast<int32_t>(triangles.size() / 4); }
};

// False for a mode above 2, fewer than 2 points, a missing list, non-finite values or more than
// kMaxWallColumnsOrRows columns or rows.
bool BuildWallGeometry(uint32_t faceMode, int32_t pointCount, const float* points, float heightAbove, float depthBelow,
                       WallGeometry* out);
bool BuildRangedWallGeometry(uint32_t faceMode, int32_t pointCount, const float* points, const float* ranges,
                             WallGeometry* out);

kit::Shape* CreateWallShape(uint32_t faceMode, int32_t pointCount, const float* points, float heightAbove,
                            float depthBelow, ShapeUserData userData);
kit::Shape* CreateRangedWallShape(uint32_t faceMode, int32_t pointCount, const float* points, const float* ranges,
                                  ShapeUserData userData);
// 3 to 127 segments; half height and radius at least 2.9802322e-6.
kit::Shape* CreateCylinderShape(float halfHeight, float radius, float convexRadius, int32_t segments,
                                ShapeUserData userData, float verticalOffset);
// Angle above 0 and at most 360 degrees; half height and radius at least 2.9802322e-6.
kit::Shape* CreateSectorShape(float radius, float halfHeight, float angleDegrees, ShapeUserData userData);
