#include "platform/core/Quaternion.h"

#include <cmath>

Quaternion Quaternion::Multiply(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void Quaternion::FromEulerAngles(Quaternion* out, float ex, float ey, float ez)
{
    const Quaternion qx{std::sin(ex * 0.5f), 0.0f, 0.0f, std::cos(ex * 0.5f)};
    const Quaternion qy{0.0f, std::sin(ey * 0.5f), 0.0f, std::cos(ey * 0.5f)};
    const Quaternion qz{0.0f, 0.0f, std::sin(ez * 0.5f), std::cos(ez * 0.5f)};
    // X is applied first, so it stands rightmost.
    *out = Multiply(qz, Multiply(qy, qx));
}

void Quaternion::RotateVector(Vector3* out, const Quaternion& q, const Vector3& v)
{
    // v + 2w (u x v) + 2 u x (u x v), u the vector part: q v q* without building quaternions.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 c = Vector3::Cross(u, v) * 2.0f;
    const Vector3 r = v + c * q.w + Vector3::Cross(u, c);
    *out = r;
}

void Quaternion::RotateVectorInPlace(Vector3* v, const Quaternion& q)
{
    RotateVector(v, q, *v);
}

void Quaternion::Slerp(Quaternion* out, const Quaternion& from, const Quaternion& to, float t)
{
    float dot = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    float sign = 1.0f;
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    float a = 1.0f - t;
    float b = t;
    if (dot < 0.9999999f) {
        const float angle = std::acos(dot);
        const float inverseSin = 1.0f / std::sin(angle);
        a = std::sin((1.0f - t) * angle) * inverseSin;
        b = std::sin(t * angle) * inverseSin;
    }
    a *= sign;
    out->x = a * from.x + b * to.x;
    out->y = a * from.y + b * to.y;
    out->z = a * from.z + b * to.z;
    out->w = a * from.w + b * to.w;
}

void Quaternion::FromEulerAngles(Quaternion* out, const float angles[3])
{
    Quaternion q{std::sin(angles[0] * 0.5f), 0.0f, 0.0f, std::cos(angles[0] * 0.5f)};
    q.RotateY(angles[1]);
    q.RotateZ(angles[2]);
    *out = q;
}

void Quaternion::FromAxisAngle(Quaternion* out, const Vector3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    *out = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

void Quaternion::RotateY(float angle)
{
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    const Quaternion q = *this;
    w = c * q.w - s * q.y;
    x = c * q.x + s * q.z;
    y = s * q.w + c * q.y;
    z = c * q.z - s * q.x;
}

void Quaternion::RotateZ(float angle)
{
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    const Quaternion q = *this;
    w = c * q.w - s * q.z;
    x = c * q.x - s * q.y;
    y = c * q.y + s * q.x;
    z = s * q.w + c * q.z;
}

void Quaternion::FromTwoVectors(Quaternion* out, const Vector3& a, const Vector3& b)
{
    const float d = a.Dot(b);
    if (-d >= 0.9999999f) {
        *out = {1.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float h = std::sqrt(2.0f * (d + 1.0f));
    const Vector3 axis = Vector3::Cross(a, b);
    *out = {axis.x / h, axis.y / h, axis.z / h, h * 0.5f};
}
