#pragma once
// The kit's vector math: four-float vectors, quaternions, translation-rotation-scale
// transforms and 4 x 4 matrices in the row-vector convention (a point is a row, p' = p M, and
// "A followed by B" is A * B). Tolerances come from callers. Nothing divides by zero: a zero
// vector normalises to zero, a zero quaternion to the identity, a zero scale inverts to zero.
#include <cstdint>

namespace kit {

struct alignas(16) Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    friend Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend Vec4 operator-(Vec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    friend Vec4 operator*(float s, Vec4 a) { return a * s; }
    // Lane by lane.
    friend Vec4 operator*(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

    // Three-lane operations ignore w (their results have w 0).
    float Dot3(Vec4 b) const { return x * b.x + y * b.y + z * b.z; }
    Vec4 Cross(Vec4 b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x, 0.0f}; }
    float Length3() const;
    float LengthSquared3() const { return Dot3(*this); }
    // Zero for a zero-length vector.
    Vec4 Normalized3() const;
    bool IsFinite() const;
    bool IsFinite3() const;
    static Vec4 Lerp(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }
};

struct Mat44;

struct alignas(16) Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {}; }
    // Rotation by `angle` radians about `axis` (normalised here; a zero axis gives identity).
    static Quat FromAxisAngle(Vec4 axis, float angle);
    // Euler angles in radians: q = qZ(z) qY(y) qX(x), the rotation about X applied first.
    static Quat FromEuler(float x, float y, float z);
    // The shortest rotation taking direction `from` to direction `to` (identity for zero input).
    static Quat FromTo(Vec4 from, Vec4 to);
    // Spherical interpolation on the shorter arc; normalised linear blend once the absolute
    // cosine between the two is at least 0.999.
    static Quat Slerp(Quat a, Quat b, float t);
    // The rotation of a matrix's upper 3 x 3; false (and nothing written) when it is no
    // rotation within `tolerance` (rows unit and perpendicular, determinant positive).
    static bool FromMatrix(const Mat44& m, float tolerance, Quat* out);

    // "this after b": rotating by the product rotates by b first.
    Quat operator*(Quat b) const;
    Quat Conjugate() const { return {-x, -y, -z, w}; }
    float Dot(Quat b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    // Identity for a zero quaternion.
    Quat Normalized() const;
    Vec4 Rotate(Vec4 v) const;
    // Rotation by the conjugate.
    Vec4 InverseRotate(Vec4 v) const;
    // 2 acos |w|, in [0, pi].
    float Angle() const;
    // Signed angle of the twist about unit `axis` in (-pi, pi]; 0 when the twist is undefined.
    float TwistAngle(Vec4 axis) const;
    // Finite components and |length^2 - 1| below `tolerance`.
    bool IsUnit(float tolerance) const;
    bool IsFinite() const;
};

// Translation, rotation (x y z w) and scale, each four floats: 48 bytes. Composition
// (parent then local): t = pt + pr lt, r = pr lr, s = ps ls; the parent's scale does not act
// on the local translation.
struct alignas(16) QsTransform {
    Vec4 translation{0.0f, 0.0f, 0.0f, 0.0f};
    Quat rotation;
    Vec4 scale{1.0f, 1.0f, 1.0f, 0.0f};

    static QsTransform Identity() { return {}; }
    static QsTransform Make(Vec4 t, Quat r, Vec4 s = {1.0f, 1.0f, 1.0f, 0.0f})
    {
        QsTransform q;
        q.translation = t;
        q.rotation = r;
        q.scale = s;
        return q;
    }
    // parent composed with local.
    static QsTransform Mul(const QsTransform& parent, const QsTransform& local);
    // inverse(a) composed with b: the local transform of b under parent a. Its rotation comes
    // out normalised.
    static QsTransform MulInverse(const QsTransform& a, const QsTransform& b);
    // Lerp of translation and scale, slerp of rotation.
    static QsTransform Interpolate(const QsTransform& a, const QsTransform& b, float t);
    QsTransform Inverse() const;
    // Translation and scale finite in x, y and z (w is not looked at) and a unit rotation
    // within 0.001.
    bool IsValid() const;
    Vec4 TransformPoint(Vec4 p) const;
};
static_assert(sizeof(QsTransform) == 48, "48-byte transforms");

// Rows are the images of the axes (rows 0-2) and the translation (row 3).
struct alignas(16) Mat44 {
    Vec4 rows[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat44 Identity() { return {}; }
    static Mat44 FromRotation(Quat q);
    // Scale, then rotation, then translation.
    static Mat44 FromTransform(const QsTransform& t);
    // This followed by b.
    Mat44 operator*(const Mat44& b) const;
    Vec4 TransformPoint(Vec4 p) const;
    float Determinant() const;
    // Writes the inverse and answers true when |det| is above `tolerance`; writes nothing else.
    bool Inverse(float tolerance, Mat44* out) const;
    // The upper 3 x 3 rows are unit length and mutually perpendicular within `tolerance`.
    bool IsOrthonormal(float tolerance) const;
};

// Lane-wise sine, cosine and arcsine (the input of arcsine is clamped to [-1, 1]).
Vec4 Sin4(Vec4 v);
Vec4 Cos4(Vec4 v);
Vec4 Asin4(Vec4 v);
// atan2 with atan2(0, 0) = 0.
float Atan2(float y, float x);

}  // namespace kit
