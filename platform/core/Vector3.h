#pragma once
// Vector3: three floats (x, y, z) in the Y-up world frame. A plain value; the operations are
// free of state and safe on any thread.
#include <cmath>
#include <cstdint>

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Lengths and unit tests treat anything within this of zero as zero.
    static constexpr float kEpsilon = 1.1920929e-7f;

    float Dot(const Vector3& other) const { return x * other.x + y * other.y + z * other.z; }
    float LengthSquared() const { return Dot(*this); }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Normalises in place; a vector whose squared length is at most kEpsilon becomes (0, 0, 0).
    void Normalize();
    static Vector3 Cross(const Vector3& a, const Vector3& b);

    // Out-parameter forms used by component code; `out` may be an input.
    static void Copy(Vector3* out, const Vector3& v) { *out = v; }
    static void Add(Vector3* out, const Vector3& a, const Vector3& b) { *out = {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static void Subtract(Vector3* out, const Vector3& a, const Vector3& b) { *out = {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static void Scale(Vector3* out, const Vector3& v, float s) { *out = {v.x * s, v.y * s, v.z * s}; }
    static void DivideInPlace(Vector3* v, float s) { *v = {v->x / s, v->y / s, v->z / s}; }
    static void Negate(const Vector3& v, Vector3* out) { *out = {-v.x, -v.y, -v.z}; }
    static void Cross(Vector3* out, const Vector3& a, const Vector3& b) { *out = Cross(a, b); }
    static float LengthSq(const Vector3& v) { return v.LengthSquared(); }
    // Lengths in the horizontal plane (Y is up).
    static float LengthSqXZ(const Vector3& v) { return v.x * v.x + v.z * v.z; }
    static float LengthXZ(const Vector3& v) { return std::sqrt(LengthSqXZ(v)); }
    // `v` normalised into `out`, (0, 0, 0) when nearly zero; GetNormalized takes them swapped.
    static void Normalized(Vector3* out, const Vector3& v);
    static void GetNormalized(const Vector3& v, Vector3* out) { Normalized(out, v); }
    // No guard: callers pass a vector that is not zero.
    void NormalizeUnchecked();
    // Scales `v` to `length` and answers it; (0, 0, 0) and 0 when `v` is nearly zero.
    static float SetLength(Vector3* v, float length);
    // Each component truncated toward zero to an unsigned 64-bit value (2^63 and above keep
    // their top bit). Negative and NaN components have no unsigned value and give 0.
    static void ToUnsigned64(const Vector3& v, uint64_t out[3]);

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

// The world's up axis and the forward axis of an unrotated object.
constexpr Vector3 kUpAxis{0.0f, 1.0f, 0.0f};
constexpr Vector3 kForwardAxis{0.0f, 0.0f, 1.0f};
