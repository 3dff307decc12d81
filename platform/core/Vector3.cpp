#include "platform/core/Vector3.h"

void Vector3::Normalize()
{
    const float squared = LengthSquared();
    if (squared <= kEpsilon) {
        x = y = z = 0.0f;
        return;
    }
    const float inverse = 1.0f / std::sqrt(squared);
    x *= inverse;
    y *= inverse;
    z *= inverse;
}

Vector3 Vector3::Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
