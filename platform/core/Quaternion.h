#pragma once
// Quaternion: a rotation as (x, y, z, w), w the scalar part. Rotations apply to vectors as
// q * v * conjugate(q). A plain value; the operations are free of state and safe on any thread.
#include "platform/core/Vector3.h"

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Rotation about X by x, then about Y by y, then about Z by z (radians).
    static void FromEulerAngles(Quaternion* out, float ex, float ey, float ez);
    // out = q * v * conjugate(q) for a unit quaternion q.
    static void RotateVector(Vector3* out, const Quaternion& q, const Vector3& v);
    static void RotateVectorInPlace(Vector3* v, const Quaternion& q);
    // Spherical interpolation from `from` to `to` along the shorter arc (`from` negated when
    // the dot product is negative); plain linear weights when |dot| >= 0.9999999.
    static void Slerp(Quaternion* out, const Quaternion& from, const Quaternion& to, float t);

    // a * b: the rotation b followed by a.
    static Quaternion Multiply(const Quaternion& a, const Quaternion& b);
};
