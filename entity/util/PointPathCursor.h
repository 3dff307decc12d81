#pragma once
// PointPathCursor: walks along a list of 3D points at a speed, segment by segment, once or in a
// loop, and hands out the four points around a segment so that its user can interpolate a smooth
// curve through them. Battle actions that move along a path own one. The points live in an array
// from the cursor's allocator (room for 32 reserved at construction). Not thread-safe.
#include <cstdint>

#include "platform/core/Vector3.h"

class Allocator;

class PointPathCursor {
public:
    static constexpr uint32_t kReservedPoints = 32;

    // An empty path on the shared allocator (GetDefaultSharedAllocator) or the given one.
    PointPathCursor();
    explicit PointPathCursor(Allocator* allocator);
    ~PointPathCursor();
    PointPathCursor(const PointPathCursor&) = delete;
    PointPathCursor& operator=(const PointPathCursor&) = delete;

    // Appends a point; false (nothing added) when the array cannot grow.
    bool AddPoint(const Vector3& point);
    // Empties the path and puts the cursor back at the start.
    void Clear();

    // True for an empty path, or without loop once the index is at or past the last point.
    bool IsFinished() const;
    // Length of the current segment: 0 when finished; the largest float for the open end of a
    // path without loop.
    float GetSegmentLength() const;
    // Moves along the path by `seconds` x speed, across as many segments as that covers.
    void Advance(float seconds);
    // The points before, at the start, at the end and after segment `index`; repeats the end
    // points without loop and wraps with it. Nothing is written for an empty path.
    void GetControlPoints(uint32_t index, Vector3* p0, Vector3* p1, Vector3* p2, Vector3* p3) const;

    uint32_t GetPointCount() const { return m_count; }
    const Vector3& GetPoint(uint32_t index) const { return m_points[index]; }
    uint32_t GetSegmentIndex() const { return m_segment; }
    float GetProgress() const { return m_progress; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    bool IsLooping() const { return m_loop != 0; }
    void SetLooping(bool loop) { m_loop = loop ? 1 : 0; }

private:
    bool Reserve(uint32_t capacity);

    Allocator* m_allocator;
    Vector3* m_points = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_segment = 0;
    float m_speed = 0.0f;
    float m_progress = 0.0f;
    uint8_t m_loop = 0;
};
