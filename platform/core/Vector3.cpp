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

void Vector3::Normalized(Vector3* out, const Vector3& v)
{
    Vector3 copy = v;
    copy.Normalize();
    *out = copy;
}

void Vector3::NormalizeUnchecked()
{
    const float inverse = 1.0f / Length();
    x *= inverse;
    y *= inverse;
    z *= inverse;
}

float Vector3::SetLength(Vector3* v, float length)
{
    const float squared = v->LengthSquared();
    if (squared <= kEpsilon) {
        *v = Vector3{};
        return 0.0f;
    }
    const float factor = length / std::sqrt(squared);
    *v = *v * factor;
    return length;
}

namespace {

uint64_t FloatToUnsigned64(float value)
{
    constexpr float kTwo63 = 9223372036854775808.0f;
    constexpr float kTwo64 = 18446744073709551616.0f;
    // !(value > 0) also catches NaN; values past 2^64 saturate rather than overflow.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= kTwo64) {
        return UINT64_MAX;
    }
    if (value >= kTwo63) {
        return static_cast<uint64_t>(static_cast<int64_t>(value - kTwo63)) | (uint64_t(1) << 63);
    }
    return static_cast<uint64_t>(static_cast<int64_t>(value));
}

}  // namespace

void Vector3::ToUnsigned64(const Vector3& v, uint64_t out[3])
{
    out[0] = FloatToUnsigned64(v.x);
    out[1] = FloatToUnsigned64(v.y);
    out[2] = FloatToUnsigned64(v.z);
}
