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

    // a * b (Hamilton product): the rotation b followed by a.
    static Quaternion Multiply(const Quaternion& a, const Quaternion& b);

    // ---- Forms of the component code; composition in application order ----
    // The same rotation as Matrix44::FromEulerAngles of the three angles.
    static void FromEulerAngles(Quaternion* out, const float angles[3]);
    static void FromEulerXYZ(Quaternion* out, float x, float y, float z) { FromEulerAngles(out, x, y, z); }
    static void FromAxisAngle(Quaternion* out, const Vector3& unitAxis, float angle);
    // This rotation followed by one about Y (or Z).
    void RotateY(float angle);
    void RotateZ(float angle);
    // out = a then b (the Hamilton product b * a); out may be a or b.
    static void Multiply(Quaternion* out, const Quaternion& a, const Quaternion& b) { *out = Multiply(b, a); }
    // This rotation then `other`, in place.
    void PreMultiply(const Quaternion& other) { *this = Multiply(other, *this); }
    static void RotateVector(Vector3* out, const Vector3& v, const Quaternion& q) { RotateVector(out, q, v); }
    // Shortest-arc rotation taking unit `a` to unit `b`; opposite vectors give a half turn
    // about X, (1, 0, 0, 0).
    static void FromTwoVectors(Quaternion* out, const Vector3& a, const Vector3& b);
};
