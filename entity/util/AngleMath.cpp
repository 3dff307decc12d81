#include "entity/util/AngleMath.h"

#include <cmath>

#include "platform/core/Matrix44.h"
#include "platform/core/Quaternion.h"
#include "platform/core/ScalarMath.h"

namespace {

float WrapWithPeriod(float angle, float half, float period)
{
    if (std::fabs(angle) <= half) {
        return angle;
    }
    const float turns = angle >= 0.0f ? (angle + half) / period : (angle - half) / period;
    return angle - period * std::trunc(turns);
}

Quaternion YawQuaternion(float yaw)
{
    return {0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)};
}

}  // namespace

float WrapAngle(float angle)
{
    return WrapWithPeriod(angle, kPi, kTwoPi);
}

float WrapAngleDegrees(float degrees)
{
    return WrapWithPeriod(degrees, 180.0f, 360.0f);
}

float WrapAngleToRange(float angle, int32_t rangeKind)
{
    float wrapped = WrapAngle(angle);
    if (rangeKind == 1 && wrapped < 0.0f) {
        wrapped += kTwoPi;
    } else if (rangeKind == 2 && wrapped > 0.0f) {
        wrapped -= kTwoPi;
    }
    return wrapped;
}

void ProjectPoint(float point[3], const Matrix44& matrix)
{
    const auto& m = matrix.m;
    const float x = point[0], y = point[1], z = point[2];
    const float w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    for (int c = 0; c < 3; ++c) {
        point[c] = (x * m[0][c] + y * m[1][c] + z * m[2][c] + m[3][c]) / w;
    }
}

float YawOfDirection(const Vector3& direction)
{
    return std::atan2(direction.x, direction.z);
}

void ForwardFromRotation(Vector3* out, const float euler[3])
{
    Quaternion q;
    Quaternion::FromEulerAngles(&q, euler[0], euler[1], euler[2]);
    Quaternion::RotateVector(out, q, kForwardAxis);
}

float YawOfRotation(const float euler[3])
{
    Vector3 forward;
    ForwardFromRotation(&forward, euler);
    return YawOfDirection(forward);
}

void DirectionFromYaw(Vector3* out, float yaw)
{
    Quaternion::RotateVector(out, YawQuaternion(yaw), kForwardAxis);
}

bool ReduceToPureYaw(const float euler[3], float out[3])
{
    const float x = euler[0], y = euler[1], z = euler[2];
    if (std::fabs(x) <= kGameplayEpsilon && std::fabs(z) <= kGameplayEpsilon) {
        out[0] = x;
        out[1] = y;
        out[2] = z;
        return true;
    }
    if (std::fabs(std::fabs(x) - kPi) < kGameplayEpsilon && std::fabs(std::fabs(z) - kPi) < kGameplayEpsilon) {
        out[0] = 0.0f;
        out[1] = y >= 0.0f ? kPi - y : -kPi - y;
        out[2] = 0.0f;
        return true;
    }
    return false;
}

float InterpolateYaw(float target, float start, float t)
{
    Quaternion q;
    Quaternion::Slerp(&q, YawQuaternion(start), YawQuaternion(target), t);
    const float w = Clamp(q.w, -1.0f, 1.0f);
    const float y = Clamp(q.y, -1.0f, 1.0f);
    float r = 2.0f * std::acos(w);
    if (2.0f * std::asin(y) < 0.0f) {
        r = kTwoPi - r;
    }
    const float result = WrapAngle(r);
    const float difference = WrapAngle(target - start);
    if (std::fabs(difference) >= kPi) {
        // Exactly opposite: both ways are equally short, so the sign of target - start decides.
        const float turned = WrapAngle(result - start);
        if ((turned >= 0.0f) != (difference >= 0.0f)) {
            return WrapAngle(start - turned);
        }
    }
    return result;
}

float AngleBetweenDirections(const Vector3& a, const Vector3& b)
{
    Vector3 u = a;
    Vector3 v = b;
    if (std::fabs(u.LengthSquared() - 1.0f) > kGameplayEpsilon) {
        u.Normalize();
    }
    if (std::fabs(v.LengthSquared() - 1.0f) > kGameplayEpsilon) {
        v.Normalize();
    }
    if (std::fabs(u.x - v.x) <= kGameplayEpsilon && std::fabs(u.y - v.y) <= kGameplayEpsilon &&
        std::fabs(u.z - v.z) <= kGameplayEpsilon) {
        return 0.0f;
    }
    return std::acos(Clamp(u.Dot(v), -1.0f, 1.0f));
}
