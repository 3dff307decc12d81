// Vector, quaternion, transform and matrix math of the kit.
#include "host/kit/kit_math.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kSlerpLinearCosine = 0.999f;
constexpr float kValidRotationTolerance = 0.001f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vec4

float Vec4::Length3() const
{
    return std::sqrt(LengthSquared3());
}

Vec4 Vec4::Normalized3() const
{
    float length = Length3();
    if (!(length > 0.0f))
        return {};
    float inverse = 1.0f / length;
    return {x * inverse, y * inverse, z * inverse, 0.0f};
}

bool Vec4::IsFinite() const
{
    return IsFinite3() && std::isfinite(w);
}

bool Vec4::IsFinite3() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// ---------------------------------------------------------------------------------------------
// Quat

Quat Quat::FromAxisAngle(Vec4 axis, float angle)
{
    Vec4 unit = axis.Normalized3();
    if (unit.LengthSquared3() == 0.0f)
        return Identity();
    float s = std::sin(angle * 0.5f);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(angle * 0.5f)};
}

Quat Quat::FromEuler(float x, float y, float z)
{
    Quat qx = FromAxisAngle({1, 0, 0}, x);
    Quat qy = FromAxisAngle({0, 1, 0}, y);
    Quat qz = FromAxisAngle({0, 0, 1}, z);
    return (qz * qy * qx).Normalized();
}

Quat Quat::FromTo(Vec4 from, Vec4 to)
{
    Vec4 a = from.Normalized3();
    Vec4 b = to.Normalized3();
    if (a.LengthSquared3() == 0.0f || b.LengthSquared3() == 0.0f)
        return Identity();
    float cosine = std::clamp(a.Dot3(b), -1.0f, 1.0f);
    if (cosine < -0.999999f) {
        // Opposite directions: half a turn about any axis perpendicular to a.
        Vec4 axis = a.Cross({1, 0, 0});
        if (axis.LengthSquared3() < 1e-6f)
            axis = a.Cross({0, 1, 0});
        return FromAxisAngle(axis, kPi);
    }
    Vec4 axis = a.Cross(b);
    Quat q{axis.x, axis.y, axis.z, 1.0f + cosine};
    return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t)
{
    float cosine = a.Dot(b);
    if (cosine < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    float wa;
    float wb;
    if (cosine >= kSlerpLinearCosine) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float angle = std::acos(cosine);
        float inverseSine = 1.0f / std::sin(angle);
        wa = std::sin((1.0f - t) * angle) * inverseSine;
        wb = std::sin(t * angle) * inverseSine;
    }
    Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    return q.Normalized();
}

bool Quat::FromMatrix(const Mat44& m, float tolerance, Quat* out)
{
    if (!m.IsOrthonormal(tolerance))
        return false;
    Vec4 r0 = m.rows[0];
    Vec4 r1 = m.rows[1];
    Vec4 r2 = m.rows[2];
    if (r0.Cross(r1).Dot3(r2) <= 0.0f)
        return false;  // a reflection
    // Rows are the images of the axes: the column-convention matrix is the transpose.
    float m00 = r0.x, m01 = r1.x, m02 = r2.x;
    float m10 = r0.y, m11 = r1.y, m12 = r2.y;
    float m20 = r0.z, m21 = r1.z, m22 = r2.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    *out = q.Normalized();
    return true;
}

Quat Quat::operator*(Quat b) const
{
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
}

Quat Quat::Normalized() const
{
    float lengthSquared = Dot(*this);
    if (!(lengthSquared > 0.0f))
        return Identity();
    float inverse = 1.0f / std::sqrt(lengthSquared);
    return {x * inverse, y * inverse, z * inverse, w * inverse};
}

Vec4 Quat::Rotate(Vec4 v) const
{
    // v' = v + 2w (u x v) + 2 u x (u x v), u the vector part.
    Vec4 u{x, y, z, 0.0f};
    Vec4 t = u.Cross(v) * 2.0f;
    Vec4 r = v + t * w + u.Cross(t);
    r.w = v.w;
    return r;
}

Vec4 Quat::InverseRotate(Vec4 v) const
{
    return Conjugate().Rotate(v);
}

float Quat::Angle() const
{
    return 2.0f * std::acos(std::min(std::fabs(w), 1.0f));
}

float Quat::TwistAngle(Vec4 axis) const
{
    float along = x * axis.x + y * axis.y + z * axis.z;
    if (along == 0.0f && w == 0.0f)
        return 0.0f;
    float angle = 2.0f * std::atan2(along, w);
    if (angle > kPi)
        angle -= 2.0f * kPi;
    else if (angle <= -kPi)
        angle += 2.0f * kPi;
    return angle;
}

bool Quat::IsFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

bool Quat::IsUnit(float tolerance) const
{
    return IsFinite() && std::fabs(Dot(*this) - 1.0f) < tolerance;
}

// ---------------------------------------------------------------------------------------------
// QsTransform

QsTransform QsTransform::Mul(const QsTransform& parent, const QsTransform& local)
{
    QsTransform out;
    out.translation = parent.translation + parent.rotation.Rotate(local.translation);
    out.translation.w = 0.0f;
    out.rotation = parent.rotation * local.rotation;
    out.scale = parent.scale * local.scale;
    return out;
}

namespace {

float SafeDivide(float a, float b)
{
    return b != 0.0f ? a / b : 0.0f;
}

}  // namespace

QsTransform QsTransform::MulInverse(const QsTransform& a, const QsTransform& b)
{
    // The conjugate inverts only a unit rotation: normalise, or local-model round trips would
    // grow the rotation's length (and with it every rotated translation) each time.
    Quat inverse = a.rotation.Normalized().Conjugate();
    QsTransform out;
    out.translation = inverse.Rotate(b.translation - a.translation);
    out.translation.w = 0.0f;
    out.rotation = (inverse * b.rotation).Normalized();
    out.scale = {SafeDivide(b.scale.x, a.scale.x), SafeDivide(b.scale.y, a.scale.y),
                 SafeDivide(b.scale.z, a.scale.z), 0.0f};
    return out;
}

QsTransform QsTransform::Interpolate(const QsTransform& a, const QsTransform& b, float t)
{
    QsTransform out;
    out.translation = Vec4::Lerp(a.translation, b.translation, t);
    out.rotation = Quat::Slerp(a.rotation, b.rotation, t);
    out.scale = Vec4::Lerp(a.scale, b.scale, t);
    return out;
}

QsTransform QsTransform::Inverse() const
{
    QsTransform out;
    out.rotation = rotation.Conjugate();
    out.translation = -out.rotation.Rotate(translation);
    out.translation.w = 0.0f;
    out.scale = {SafeDivide(1.0f, scale.x), SafeDivide(1.0f, scale.y), SafeDivide(1.0f, scale.z),
                 0.0f};
    return out;
}

bool QsTransform::IsValid() const
{
    return translation.IsFinite3() && scale.IsFinite3() && rotation.IsUnit(kValidRotationTolerance);
}

Vec4 QsTransform::TransformPoint(Vec4 p) const
{
    Vec4 r = translation + rotation.Rotate(p * scale);
    r.w = p.w;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Mat44

Mat44 Mat44::FromRotation(Quat q)
{
    Mat44 m;
    m.rows[0] = q.Rotate({1, 0, 0, 0});
    m.rows[1] = q.Rotate({0, 1, 0, 0});
    m.rows[2] = q.Rotate({0, 0, 1, 0});
    return m;
}

Mat44 Mat44::FromTransform(const QsTransform& t)
{
    Mat44 m = FromRotation(t.rotation);
    m.rows[0] = m.rows[0] * t.scale.x;
    m.rows[1] = m.rows[1] * t.scale.y;
    m.rows[2] = m.rows[2] * t.scale.z;
    m.rows[3] = {t.translation.x, t.translation.y, t.translation.z, 1.0f};
    return m;
}

Mat44 Mat44::operator*(const Mat44& b) const
{
    Mat44 out;
    for (int r = 0; r < 4; ++r) {
        const Vec4& a = rows[r];
        out.rows[r] = b.rows[0] * a.x + b.rows[1] * a.y + b.rows[2] * a.z + b.rows[3] * a.w;
    }
    return out;
}

Vec4 Mat44::TransformPoint(Vec4 p) const
{
    Vec4 r = rows[0] * p.x + rows[1] * p.y + rows[2] * p.z + rows[3];
    r.w = 1.0f;
    return r;
}

namespace {

// The 16 cofactors of a 4 x 4 matrix (as a flat array m[r * 4 + c]) into `inv`, and the
// determinant.
float Cofactors(const float* m, float* inv)
{
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

void Flatten(const Mat44& m, float* out)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = m.rows[r][c];
    }
}

}  // namespace

float Mat44::Determinant() const
{
    float m[16];
    float inv[16];
    Flatten(*this, m);
    return Cofactors(m, inv);
}

bool Mat44::Inverse(float tolerance, Mat44* out) const
{
    float m[16];
    float inv[16];
    Flatten(*this, m);
    float det = Cofactors(m, inv);
    if (!(std::fabs(det) > tolerance))
        return false;
    float inverseDet = 1.0f / det;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out->rows[r][c] = inv[r * 4 + c] * inverseDet;
    }
    return true;
}

bool Mat44::IsOrthonormal(float tolerance) const
{
    for (int i = 0; i < 3; ++i) {
        if (!rows[i].IsFinite() || std::fabs(rows[i].LengthSquared3() - 1.0f) > tolerance)
            return false;
        for (int j = i + 1; j < 3; ++j) {
            if (std::fabs(rows[i].Dot3(rows[j])) > tolerance)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lane functions

Vec4 Sin4(Vec4 v)
{
    return {std::sin(v.x), std::sin(v.y), std::sin(v.z), std::sin(v.w)};
}

Vec4 Cos4(Vec4 v)
{
    return {std::cos(v.x), std::cos(v.y), std::cos(v.z), std::cos(v.w)};
}

Vec4 Asin4(Vec4 v)
{
    auto a = [](float f) { return std::asin(std::clamp(f, -1.0f, 1.0f)); };
    return {a(v.x), a(v.y), a(v.z), a(v.w)};
}

float Atan2(float y, float x)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    return std::atan2(y, x);
}

}  // namespace kit
