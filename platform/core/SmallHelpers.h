#pragma once
// Small helpers shared by many subsystems: filling an integer array, the smaller of two counters,
// the point transform through a row-vector matrix and the three float tests that scene-script
// distance conditions take as callables. Free of state; any thread.
#include <cstdarg>
#include <cstdint>

#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

// Writes the `count` 32-bit values that follow to destination[0 .. count - 1].
inline void FillIntArray(int32_t* destination, uint32_t count, ...)
{
    va_list values;
    va_start(values, count);
    for (uint32_t i = 0; i < count; ++i) {
        destination[i] = va_arg(values, int32_t);
    }
    va_end(values);
}

// The first when its value is smaller, else the second (the second on a tie).
inline const uint32_t* MinOf(const uint32_t* a, const uint32_t* b)
{
    return *a < *b ? a : b;
}

// `point` as a row vector times `matrix`, translation included.
inline void TransformPoint(const Vector3& point, const Matrix44& matrix, Vector3* out)
{
    const float (*m)[4] = matrix.m;
    *out = Vector3{point.x * m[0][0] + point.y * m[1][0] + point.z * m[2][0] + m[3][0],
                   point.x * m[0][1] + point.y * m[1][1] + point.z * m[2][1] + m[3][1],
                   point.x * m[0][2] + point.y * m[1][2] + point.z * m[2][2] + m[3][2]};
}

// low <= value < high.
inline bool IsInRange(float value, float low, float high)
{
    return low <= value && value < high;
}
// a > b (the third argument is not used).
inline bool IsGreater(float a, float b, float)
{
    return a > b;
}
// b >= a (the third argument is not used).
inline bool IsNotAbove(float a, float b, float)
{
    return b >= a;
}
