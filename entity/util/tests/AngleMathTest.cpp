#include "entity/util/AngleMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "entity/util/EasedRange.h"
#include "platform/core/Matrix44.h"

namespace {

struct WrapCase {
    float angle;
    int32_t rangeKind;  // -1: WrapAngle itself; 9: WrapAngleDegrees
    float expected;
};

TEST(AngleMathTest, WrapEdgeCases) {
    const WrapCase cases[] = {
        {kPi, -1, kPi},
        {-kPi, -1, -kPi},
        {4.0f, -1, 4.0f - kTwoPi},
        {-4.0f, -1, -4.0f + kTwoPi},
        {10.0f, -1, 10.0f - 2 * kTwoPi},
        {-0.5f, 1, kTwoPi - 0.5f},
        {0.5f, 2, 0.5f - kTwoPi},
        {0.0f, 1, 0.0f},
        {0.0f, 2, 0.0f},
        {4.0f, 0, 4.0f - kTwoPi},
        {190.0f, 9, -170.0f},
        {-180.0f, 9, -180.0f},
        {730.0f, 9, 10.0f},
    };
    for (const WrapCase& c : cases) {
        float result;
        if (c.rangeKind == -1) {
            result = WrapAngle(c.angle);
        } else if (c.rangeKind == 9) {
            result = WrapAngleDegrees(c.angle);
        } else {
            result = WrapAngleToRange(c.angle, c.rangeKind);
        }
        EXPECT_NEAR(result, c.expected, 1e-5f) << c.angle << " kind " << c.rangeKind;
    }
    EXPECT_EQ(WrapAngle(kPi), kPi) << "returned unchanged, not rounded";
}

TEST(AngleMathTest, DirectionsAndYaws) {
    Vector3 d;
    DirectionFromYaw(&d, kPi / 2);
    EXPECT_NEAR(d.x, 1.0f, 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    EXPECT_NEAR(YawOfDirection({1, 0, 1}), kPi / 4, 1e-6f);
    const float euler[3] = {0.0f, 0.8f, 0.0f};
    EXPECT_NEAR(YawOfRotation(euler), 0.8f, 1e-5f);
    Vector3 forward;
    const float pitchDown[3] = {kPi / 2, 0.0f, 0.0f};
    ForwardFromRotation(&forward, pitchDown);
    EXPECT_NEAR(forward.y, -1.0f, 1e-6f);

    EXPECT_EQ(AngleBetweenDirections({0.3f, 0.4f, 0.5f}, {0.3f, 0.4f, 0.5f}), 0.0f);
    EXPECT_NEAR(AngleBetweenDirections({0, 0, 2}, {0, 0, -1}), kPi, 1e-6f);
    EXPECT_NEAR(AngleBetweenDirections({0, 0, 0}, {1, 0, 0}), kPi / 2, 1e-6f);
}

TEST(AngleMathTest, ReduceToPureYaw) {
    float out[3] = {9, 9, 9};
    const float flipped[3] = {kPi, 0.3f, -kPi};
    ASSERT_TRUE(ReduceToPureYaw(flipped, out));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[1], kPi - 0.3f, 1e-6f);
    EXPECT_EQ(out[2], 0.0f);
    const float flippedNegative[3] = {-kPi, -0.3f, kPi};
    ASSERT_TRUE(ReduceToPureYaw(flippedNegative, out));
    EXPECT_NEAR(out[1], -kPi + 0.3f, 1e-6f);
    const float pure[3] = {0.0f, 1.2f, 0.0f};
    ASSERT_TRUE(ReduceToPureYaw(pure, out));
    EXPECT_EQ(out[1], 1.2f);
    float untouched[3] = {7, 7, 7};
    const float tilted[3] = {0.5f, 0.0f, 0.0f};
    EXPECT_FALSE(ReduceToPureYaw(tilted, untouched));
    EXPECT_EQ(untouched[0], 7.0f);
}

TEST(AngleMathTest, InterpolateYawTurnsTheWayTheSignSays) {
    EXPECT_NEAR(InterpolateYaw(1.0f, 0.2f, 0.0f), 0.2f, 1e-5f);
    EXPECT_NEAR(InterpolateYaw(1.0f, 0.2f, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(InterpolateYaw(1.0f, 0.2f, 0.5f), 0.6f, 1e-5f);
    // Across the wrap the shorter way is taken.
    EXPECT_NEAR(InterpolateYaw(-3.0f, 3.0f, 0.5f), WrapAngle(3.0f + (kTwoPi - 6.0f) / 2), 1e-5f);
    // pi and -pi are one direction; each turns through its own sign.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        EXPECT_GT(InterpolateYaw(kPi, 0.0f, t), 0.0f) << t;
        EXPECT_LT(InterpolateYaw(-kPi, 0.0f, t), 0.0f) << t;
        EXPECT_NEAR(std::fabs(InterpolateYaw(kPi, 0.0f, t)), kPi * t, 1e-4f) << t;
    }
    EXPECT_NEAR(InterpolateYaw(kPi, 0.0f, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(InterpolateYaw(kPi, 0.0f, 1.0f)), kPi, 1e-5f);
}

TEST(AngleMathTest, ProjectPointDividesByW) {
    Matrix44 m = Matrix44::Identity();
    m.m[2][3] = 1.0f;  // w = z
    m.m[3][3] = 0.0f;
    float point[3] = {2.0f, 4.0f, 2.0f};
    ProjectPoint(point, m);
    EXPECT_FLOAT_EQ(point[0], 1.0f);
    EXPECT_FLOAT_EQ(point[1], 2.0f);
    EXPECT_FLOAT_EQ(point[2], 1.0f);
}

TEST(EasedRangeTest, MapsTheInputAndKeepsStateOnADegenerateRange) {
    EasedRange range{{EasedValue::kLinear, 0.0f, 100.0f, 1.0f, 0.0f}, 0.0f, 2.0f, 4.0f};
    EXPECT_FLOAT_EQ(range.Evaluate(3.0f), 50.0f);
    EXPECT_FLOAT_EQ(range.Evaluate(9.0f), 100.0f);
    EXPECT_EQ(range.lastInput, 9.0f);
    range.minimum = range.maximum = 4.0f;
    EXPECT_FLOAT_EQ(range.Evaluate(-5.0f), 100.0f);
    EXPECT_EQ(range.lastInput, 9.0f);
    EXPECT_EQ(range.value.elapsed, 1.0f);
}

}  // namespace
