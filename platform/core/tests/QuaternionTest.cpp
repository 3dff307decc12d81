#include "platform/core/Quaternion.h"
#include "platform/core/ScalarMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Matrix44.h"

namespace {


void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Vector3Test, NormalizeMakesTinyVectorsZero) {
    Vector3 v{0.0f, 0.0f, 2.0f};
    v.Normalize();
    ExpectNear(v, {0, 0, 1});
    Vector3 tiny{1e-4f, 0.0f, 0.0f};  // squared length 1e-8 is below the tolerance
    tiny.Normalize();
    EXPECT_EQ(tiny.x, 0.0f);
    Vector3 zero;
    zero.Normalize();
    EXPECT_EQ(zero.LengthSquared(), 0.0f);
}

TEST(QuaternionTest, EulerRotationTurnsAboutXThenYThenZLikeTheMatrix) {
    const float angles[][3] = {{kHalfPi, kHalfPi, 0}, {0.3f, -1.1f, 2.0f}, {0, 0.7f, 0}, {-2.5f, 0.4f, 1.3f}};
    const Vector3 inputs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2.0f, 5.0f}};
    for (const auto& a : angles) {
        Quaternion q;
        Quaternion::FromEulerAngles(&q, a[0], a[1], a[2]);
        Matrix44 m = Matrix44::Identity();
        Matrix44::FromEulerAngles(&m, a);
        for (const Vector3& v : inputs) {
            Vector3 byQuaternion;
            Quaternion::RotateVector(&byQuaternion, q, v);
            const Vector3 byMatrix{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                                   v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                                   v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
            ExpectNear(byQuaternion, byMatrix);
            Vector3 inPlace = v;
            Quaternion::RotateVectorInPlace(&inPlace, q);
            ExpectNear(inPlace, byMatrix);
        }
    }
}

TEST(QuaternionTest, PositiveYawTurnsForwardTowardsX) {
    Quaternion q;
    Quaternion::FromEulerAngles(&q, 0, kHalfPi, 0);
    Vector3 out;
    Quaternion::RotateVector(&out, q, kForwardAxis);
    ExpectNear(out, {1, 0, 0});
}

TEST(QuaternionTest, SlerpTakesTheShorterArcAndEnds) {
    Quaternion a;
    Quaternion::FromEulerAngles(&a, 0, 0.2f, 0);
    Quaternion b;
    Quaternion::FromEulerAngles(&b, 0, 1.0f, 0);
    Quaternion negatedB{-b.x, -b.y, -b.z, -b.w};  // the same rotation
    Quaternion half;
    Quaternion::Slerp(&half, a, negatedB, 0.5f);
    Vector3 out;
    Quaternion::RotateVector(&out, half, kForwardAxis);
    EXPECT_NEAR(std::atan2(out.x, out.z), 0.6f, 1e-5f);
    Quaternion end;
    Quaternion::Slerp(&end, a, b, 1.0f);
    EXPECT_NEAR(end.y, b.y, 1e-6f);
    EXPECT_NEAR(end.w, b.w, 1e-6f);
    // Nearly equal rotations take linear weights (no division by sin of ~0).
    Quaternion same;
    Quaternion::Slerp(&same, a, a, 0.3f);
    EXPECT_FALSE(std::isnan(same.w));
    EXPECT_NEAR(same.w, a.w, 1e-6f);
}

}  // namespace
