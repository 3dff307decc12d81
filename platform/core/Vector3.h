#pragma once
// Vector3: three floats (x, y, z) in the Y-up world frame. A plain value; the operations are
// free of state and safe on any thread.
#include <cmath>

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

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
};

// The world's up axis and the forward axis of an unrotated object.
constexpr Vector3 kUpAxis{0.0f, 1.0f, 0.0f};
constexpr Vector3 kForwardAxis{0.0f, 0.0f, 1.0f};
