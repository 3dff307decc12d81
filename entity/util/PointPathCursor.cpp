#include "entity/util/PointPathCursor.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/MemorySystem.h"

PointPathCursor::PointPathCursor() : PointPathCursor(GetDefaultSharedAllocator()) {}

PointPathCursor::PointPathCursor(Allocator* allocator) : m_allocator(allocator)
{
    Reserve(kReservedPoints);
}

PointPathCursor::~PointPathCursor()
{
    if (m_points != nullptr) {
        FreeMemory(m_points, sizeof(Vector3) * m_capacity, m_allocator);
    }
}

bool PointPathCursor::Reserve(uint32_t capacity)
{
    if (capacity <= m_capacity) {
        return true;
    }
    auto* points = static_cast<Vector3*>(AllocateMemory(sizeof(Vector3) * capacity, m_allocator, alignof(Vector3)));
    if (points == nullptr) {
        return false;
    }
    if (m_points != nullptr) {
        std::memcpy(static_cast<void*>(points), m_points, sizeof(Vector3) * m_count);
        FreeMemory(m_points, sizeof(Vector3) * m_capacity, m_allocator);
    }
    m_points = points;
    m_capacity = capacity;
    return true;
}

bool PointPathCursor::AddPoint(const Vector3& point)
{
    if (m_count == m_capacity && !Reserve(m_capacity == 0 ? kReservedPoints : m_capacity * 2)) {
        return false;
    }
    m_points[m_count++] = point;
    return true;
}

void PointPathCursor::Clear()
{
    m_count = 0;
    m_segment = 0;
    m_progress = 0.0f;
}

bool PointPathCursor::IsFinished() const
{
    return m_count == 0 || (m_loop == 0 && m_segment >= m_count - 1);
}

float PointPathCursor::GetSegmentLength() const
{
    if (IsFinished()) {
        return 0.0f;
    }
    uint32_t start;
    uint32_t end;
    if (m_loop != 0) {
        start = m_segment < m_count - 1 ? m_segment : m_count - 1;
        end = m_segment < m_count - 1 ? m_segment + 1 : 0;
    } else {
        start = m_segment;
        end = m_segment + 1;
    }
    const Vector3& a = m_points[start];
    const Vector3& b = m_points[end];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void PointPathCursor::Advance(float seconds)
{
    float t = seconds;
    // A loop of points that all coincide would pass its segments for ever without using time.
    uint32_t emptySegments = 0;
    while (t > 0.0f && !IsFinished() && emptySegments < m_count) {
        const float length = GetSegmentLength();
        const float step = t * m_speed;
        if (length > m_progress + step) {
            m_progress += step;
            return;
        }
        // The segment is completed; the time its rest did not need goes on to the next one.
        const float used = step > 0.0f ? (length - m_progress) / step : 1.0f;
        emptySegments = used > 0.0f ? 0 : emptySegments + 1;
        m_progress = 0.0f;
        if (m_loop != 0) {
            m_segment = (m_segment + 1) % m_count;
        } else if (m_segment < m_count - 1) {
            ++m_segment;
        }
        t *= 1.0f - used;
    }
}

void PointPathCursor::GetControlPoints(uint32_t index, Vector3* p0, Vector3* p1, Vector3* p2, Vector3* p3) const
{
    const uint32_t n = m_count;
    if (n == 0) {
        return;
    }
    const Vector3* p = m_points;
    if (n == 1) {
        *p0 = *p1 = *p2 = *p3 = p[0];
        return;
    }
    if (n == 2) {
        *p0 = *p1 = p[0];
        *p2 = *p3 = p[1];
        return;
    }
    uint32_t a;
    uint32_t b;
    uint32_t c;
    uint32_t d;
    if (m_loop != 0) {
        if (index == 0) {
            a = n - 1, b = 0, c = 1, d = 2;
        } else if (index == n - 2) {
            a = n - 3, b = n - 2, c = n - 1, d = 0;
        } else if (index >= n - 1) {
            a = n - 2, b = n - 1, c = 0, d = 1;
        } else {
            a = index - 1, b = index, c = index + 1, d = index + 2;
        }
    } else {
        if (index == 0) {
            a = 0, b = 0, c = 1, d = 2;
        } else if (index == n - 2) {
            a = n - 3, b = n - 2, c = n - 1, d = n - 1;
        } else if (index >= n - 1) {
            a = n - 2, b = n - 1, c = n - 1, d = n - 1;
        } else {
            a = index - 1, b = index, c = index + 1, d = index + 2;
        }
    }
    *p0 = p[a];
    *p1 = p[b];
    *p2 = p[c];
    *p3 = p[d];
}
