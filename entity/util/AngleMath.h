#pragma once
// Angle and direction helpers of gameplay code. Y-up world, yaw about +Y with yaw 0 looking
// along +Z and a positive yaw turning +Z towards +X: the direction of yaw a is
// (sin a, 0, cos a). Angles in radians unless a name says degrees. Pure functions.
#include <cstdint>

#include "platform/core/ScalarMath.h"
#include "platform/core/Vector3.h"

struct Matrix44;

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kGameplayEpsilon = 1.1920929e-7f;

// The same angle in [-pi, pi]; values already inside are returned unchanged.
float WrapAngle(float angle);
// Range kind 1: [0, 2pi); kind 2: (-2pi, 0]; other kinds: [-pi, pi].
float WrapAngleToRange(float angle, int32_t rangeKind);
float WrapAngleDegrees(float degrees);

// The point as a row vector through the matrix, divided by its w (callers pass points in front
// of the camera; w is not tested).
void ProjectPoint(float point[3], const Matrix44& matrix);

float YawOfDirection(const Vector3& direction);
// Yaw of the forward axis rotated by the Euler rotation (x, y, z).
float YawOfRotation(const float euler[3]);
void DirectionFromYaw(Vector3* out, float yaw);
void ForwardFromRotation(Vector3* out, const float euler[3]);
// True when the rotation is a pure yaw (also one written with two half turns about X and Z),
// which is written to `out`; otherwise `out` is left alone.
bool ReduceToPureYaw(const float euler[3], float out[3]);
// The yaw `t` of the way from `start` to `target` along the shorter turn; for exactly opposite
// yaws the turn follows the sign of target - start.
float InterpolateYaw(float target, float start, float t);
// Unsigned angle in [0, pi]; inputs that are not unit length are normalised first.
float AngleBetweenDirections(const Vector3& a, const Vector3& b);
