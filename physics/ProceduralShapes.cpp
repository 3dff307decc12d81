#include "physics/ProceduralShapes.h"

#include "host/kit/kit_shape.h"

#include <array>
#include <cmath>

namespace {

constexpr float kMaxEdge = 100.0f;
constexpr float kSmallest = 2.9802322e-6f;
constexpr int32_t kNoMaterial = 0xFFFF;
// Walls come from placed-object data: a wall that would need more vertices than this is refused
// rather than allocated.
constexpr int64_t kMaxWallVertices = int64_t{1} << 22;

// Up to 256 points in place.
struct PointCloud {
    std::array<kit::Vec4, 256> points;
    int32_t count = 0;
    void Add(float x, float y, float z) { points[count++] = kit::Vec4(x, y, z, 1.0f); }
};

kit::Vec4 PointAt(const float* points, int32_t i) { return {points[3 * i], points[3 * i + 1], points[3 * i + 2], 1.0f}; }

bool AllFinite(const float* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Pieces of each segment (ceil(length / 100)); false when there are too many columns.
bool SegmentPieces(int32_t pointCount, const float* points, std::vector<int32_t>* pieces, int64_t* columns)
{
    pieces->assign(static_cast<size_t>(pointCount), 0);
    int64_t total = 1;
    for (int32_t i = 1; i < pointCount; ++i) {
        const float length = (PointAt(points, i) - PointAt(points, i - 1)).Length3();
        const double s = std::ceil(static_cast<double>(length) / kMaxEdge);
        if (!(s <= kMaxWallColumnsOrRows))
            return false;
        (*pieces)[static_cast<size_t>(i)] = static_cast<int32_t>(s);
        total += static_cast<int64_t>(s);
        if (total > kMaxWallColumnsOrRows)
            return false;
    }
    *columns = total;
    return true;
}

// Column positions: P(0), then each segment's pieces ending on its end point.
void ColumnPositions(int32_t pointCount, const float* points, const std::vector<int32_t>& pieces,
                     std::vector<kit::Vec4>* positions, std::vector<int32_t>* segmentOf)
{
    positions->push_back(PointAt(points, 0));
    segmentOf->push_back(1);
    for (int32_t i = 1; i < pointCount; ++i) {
        const kit::Vec4 from = PointAt(points, i - 1);
        const kit::Vec4 to = PointAt(points, i);
        const int32_t s = pieces[static_cast<size_t>(i)];
        for (int32_t j = 0; j < s; ++j) {
            positions->push_back(j == s - 1 ? to : from + (to - from) * (static_cast<float>(j + 1) / static_cast<float>(s)));
            segmentOf->push_back(i);
        }
    }
}

void AddCell(uint32_t mode, int32_t a, int32_t b, std::vector<int32_t>* t)
{
    if (mode == 0 || mode == 1) {
        t->insert(t->end(), {a, a + 1, b + 1, kNoMaterial, a, b + 1, b, kNoMaterial});
    }
    if (mode == 0 || mode == 2) {
        t->insert(t->end(), {b + 1, a + 1, a, kNoMaterial, b, b + 1, a, kNoMaterial});
    }
}

kit::Shape* MeshOf(const WallGeometry& g, ShapeUserData userData)
{
    std::vector<int32_t> indices;
    indices.reserve(g.triangles.size() / 4 * 3);
    for (size_t i = 0; i + 3 < g.triangles.size(); i += 4)
        indices.insert(indices.end(), {g.triangles[i], g.triangles[i + 1], g.triangles[i + 2]});
    kit::Shape* mesh = kit::MakeMesh(g.vertices.data(), static_cast<int>(g.vertices.size()), indices.data(),
                                     static_cast<int>(indices.size() / 3));
    if (mesh != nullptr)
        mesh->SetUserData(userData);
    return mesh;
}

kit::Shape* ConvexOf(const PointCloud& cloud, float convexRadius, ShapeUserData userData)
{
    kit::Shape* shape = kit::MakeConvex(cloud.points.data(), cloud.count, convexRadius);
    if (shape != nullptr)
        shape->SetUserData(userData);
    return shape;
}

}  // namespace

bool BuildWallGeometry(uint32_t mode, int32_t pointCount, const float* points, float heightAbove, float depthBelow,
                       WallGeometry* out)
{
    if (mode > 2 || pointCount < 2 || points == nullptr || pointCount > kMaxWallColumnsOrRows)
        return false;
    if (!AllFinite(points, 3 * static_cast<int64_t>(pointCount)) || !std::isfinite(heightAbove) || !std::isfinite(depthBelow))
        return false;
    std::vector<int32_t> pieces;
    int64_t columns = 0;
    if (!SegmentPieces(pointCount, points, &pieces, &columns))
        return false;
    const double rowsExact = std::ceil((static_cast<double>(heightAbove) + depthBelow) / kMaxEdge);
    if (!(rowsExact <= kMaxWallColumnsOrRows))
        return false;
    const int32_t r = rowsExact < 1.0 ? 1 : static_cast<int32_t>(rowsExact);
    // columns x (r + 1) vertices and up to 4 r (columns - 1) triangles, counted in 64 bits.
    if (columns * (r + 1) > kMaxWallVertices || 4 * static_cast<int64_t>(r) * (columns - 1) > 2 * kMaxWallVertices)
        return false;
    std::vector<kit::Vec4> positions;
    std::vector<int32_t> segmentOf;
    ColumnPositions(pointCount, points, pieces, &positions, &segmentOf);
    out->columns = static_cast<int32_t>(columns);
    out->vertices.clear();
    out->vertices.reserve(static_cast<size_t>(columns * (r + 1)));
    const float span = heightAbove + depthBelow;
    for (const kit::Vec4& p : positions) {
        for (int32_t k = 0; k <= r; ++k) {
            const float y = k == r ? p.y + heightAbove : p.y + (static_cast<float>(k) / r) * span - depthBelow;
            out->vertices.push_back(kit::Vec4(p.x, y, p.z, 1.0f));
        }
    }
    out->triangles.clear();
    out->triangles.reserve(static_cast<size_t>((mode == 0 ? 4 : 2) * 4 * static_cast<int64_t>(r) * (columns - 1)));
    for (int32_t c = 0; c + 1 < columns; ++c) {
        for (int32_t k = 0; k < r; ++k)
            AddCell(mode, c * (r + 1) + k, (c + 1) * (r + 1) + k, &out->triangles);
    }
    return true;
}

bool BuildRangedWallGeometry(uint32_t mode, int32_t pointCount, const float* points, const float* ranges, WallGeometry* out)
{
    if (mode > 2 || pointCount < 2 || points == nullptr || ranges == nullptr || pointCount > kMaxWallColumnsOrRows)
        return false;
    if (!AllFinite(points, 3 * static_cast<int64_t>(pointCount)) || !AllFinite(ranges, 2 * static_cast<int64_t>(pointCount)))
        return false;
    std::vector<int32_t> pieces;
    int64_t columns = 0;
    if (!SegmentPieces(pointCount, points, &pieces, &columns))
        return false;
    // Rows of each segment from the ranges of its two points.
    std::vector<int32_t> rows(static_cast<size_t>(pointCount), 1);
    int64_t vertexCount = 0;
    for (int32_t i = 1; i < pointCount; ++i) {
        const float high = std::fmax(ranges[2 * (i - 1) + 1], ranges[2 * i + 1]);
        const float low = std::fmin(ranges[2 * (i - 1)], ranges[2 * i]);
        const double r = std::ceil((static_cast<double>(high) - low) / kMaxEdge);
        if (!(r <= kMaxWallColumnsOrRows))
            return false;
        rows[static_cast<size_t>(i)] = r < 1.0 ? 1 : static_cast<int32_t>(r);
        // The segment's columns and, at most, a start column of its own.
        vertexCount += static_cast<int64_t>(pieces[static_cast<size_t>(i)] + 1) * (rows[static_cast<size_t>(i)] + 1);
    }
    vertexCount += rows[1] + 1;
    if (vertexCount > kMaxWallVertices)
        return false;
    out->columns = 0;
    out->vertices.clear();
    out->triangles.clear();
    // A column of n vertices at p over the range of `point`.
    auto addColumn = [&](kit::Vec4 p, int32_t point, int32_t n) {
        const float low = ranges[2 * point];
        const float high = ranges[2 * point + 1];
        const int32_t first = static_cast<int32_t>(out->vertices.size());
        for (int32_t k = 0; k < n; ++k) {
            const float y = k == n - 1 ? p.y + high : p.y + low + (static_cast<float>(k) / (n - 1)) * (high - low);
            out->vertices.push_back(kit::Vec4(p.x, y, p.z, 1.0f));
        }
        ++out->columns;
        return first;
    };
    // The columns of segment i carry its end point's range and r(i) + 1 vertices. A segment
    // whose vertex count differs from the one before starts its own column at its start point
    // (over that point's range), so that every cell joins two columns of equal count.
    int32_t previous = addColumn(PointAt(points, 0), 0, rows[1] + 1);
    int32_t previousCount = rows[1] + 1;
    for (int32_t i = 1; i < pointCount; ++i) {
        const int32_t n = rows[static_cast<size_t>(i)] + 1;
        if (n != previousCount) {
            previous = addColumn(PointAt(points, i - 1), i - 1, n);
            previousCount = n;
        }
        const kit::Vec4 from = PointAt(points, i - 1);
        const kit::Vec4 to = PointAt(points, i);
        const int32_t s = pieces[static_cast<size_t>(i)];
        for (int32_t j = 0; j < s; ++j) {
            const kit::Vec4 p = j == s - 1 ? to : from + (to - from) * (static_cast<float>(j + 1) / static_cast<float>(s));
            const int32_t next = addColumn(p, i, n);
            for (int32_t k = 0; k < n - 1; ++k)
                AddCell(mode, previous + k, next + k, &out->triangles);
            previous = next;
        }
    }
    return true;
}

kit::Shape* CreateWallShape(uint32_t mode, int32_t pointCount, const float* points, float heightAbove, float depthBelow,
                            ShapeUserData userData)
{
    WallGeometry g;
    if (!BuildWallGeometry(mode, pointCount, points, heightAbove, depthBelow, &g))
        return nullptr;
    return MeshOf(g, userData);
}

kit::Shape* CreateRangedWallShape(uint32_t mode, int32_t pointCount, const float* points, const float* ranges,
                                  ShapeUserData userData)
{
    WallGeometry g;
    if (!BuildRangedWallGeometry(mode, pointCount, points, ranges, &g))
        return nullptr;
    return MeshOf(g, userData);
}

kit::Shape* CreateCylinderShape(float halfHeight, float radius, float convexRadius, int32_t segments,
                                ShapeUserData userData, float verticalOffset)
{
    if (segments < 3 || segments >= 128 || !(halfHeight >= kSmallest) || !(radius >= kSmallest))
        return nullptr;
    PointCloud cloud;
    for (int32_t i = 0; i < segments; ++i) {
        const float t = static_cast<float>(i) * 6.2831855f / static_cast<float>(segments);
        const float x = radius * std::sin(t);
        const float z = radius * std::cos(t);
        cloud.Add(x, halfHeight + verticalOffset, z);
        cloud.Add(x, verticalOffset - halfHeight, z);
    }
    return ConvexOf(cloud, convexRadius, userData);
}

kit::Shape* CreateSectorShape(float radius, float halfHeight, float angle, ShapeUserData userData)
{
    if (!(angle > 0.0f && angle <= 360.0f) || !(halfHeight >= kSmallest) || !(radius >= kSmallest))
        return nullptr;
    kit::Shape* halves[2] = {nullptr, nullptr};
    for (int half = 0; half < 2; ++half) {
        PointCloud cloud;
        float t = 0.0f;
        for (int step = 0; step < 11; ++step, t += 0.1f) {
            float degrees = angle * t / 2.0f - angle / 2.0f;
            if (half == 1)
                degrees += angle / 2.0f;
            const float radians = degrees * 3.1415927f / 180.0f;
            const float x = radius * std::sin(radians);
            const float z = radius * std::cos(radians);
            cloud.Add(x, halfHeight, z);
            cloud.Add(x, -halfHeight, z);
        }
        cloud.Add(0.0f, halfHeight, 0.0f);
        cloud.Add(0.0f, -halfHeight, 0.0f);
        halves[half] = ConvexOf(cloud, 0.0f, userData);
    }
    kit::Shape* compound = nullptr;
    if (halves[0] != nullptr && halves[1] != nullptr) {
        kit::CompoundInstance instances[2];
        instances[0].shape = halves[0];
        instances[1].shape = halves[1];
        compound = kit::MakeCompound(instances, 2);
        if (compound != nullptr)
            compound->SetUserData(userData);
    }
    for (kit::Shape* h : halves)
        if (h != nullptr)
            h->RemoveReference();
    return compound;
}
