#include "host/kit/kit_math.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace kit {
namespace {

constexpr float kMathPi = 3.14159265f;

void ExpectQuatNear(Quat a, Quat b, float tolerance)
{
    // q and -q are the same rotation.
    if (a.Dot(b) < 0.0f)
        b = {-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

void ExpectVecNear(Vec4 a, Vec4 b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

QsTransform RandomQsTransform(std::mt19937& rng, bool unitScale)
{
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    std::uniform_real_distribution<float> s(0.5f, 1.5f);
    Quat q = Quat{d(rng), d(rng), d(rng), d(rng)}.Normalized();
    Vec4 scale = unitScale ? Vec4{1, 1, 1} : Vec4{s(rng), s(rng), s(rng)};
    return QsTransform::Make({d(rng), d(rng), d(rng)}, q, scale);
}

TEST(QuatTest, EulerIsZThenYThenXAppliedXFirst)
{
    Quat q = Quat::FromEuler(0.3f, 0.7f, -0.4f);
    ExpectQuatNear(q, {0.204938f, 0.3044f, -0.23475f, 0.90013f}, 2e-5f);
    Quat manual = Quat::FromAxisAngle({0, 0, 1}, -0.4f) * Quat::FromAxisAngle({0, 1, 0}, 0.7f) *
                  Quat::FromAxisAngle({1, 0, 0}, 0.3f);
    ExpectQuatNear(q, manual, 1e-6f);
    // X first: rotating the Y axis by x = 90 degrees alone gives Z.
    ExpectVecNear(Quat::FromEuler(kMathPi / 2, 0, 0).Rotate({0, 1, 0}), {0, 0, 1}, 1e-6f);
}

TEST(QuatTest, RotateInverseRotateAngleAndTwist)
{
    Quat q = Quat::FromAxisAngle({0, 0, 2}, kMathPi / 2);
    ExpectVecNear(q.Rotate({1, 0, 0}), {0, 1, 0}, 1e-6f);
    ExpectVecNear(q.InverseRotate({0, 1, 0}), {1, 0, 0}, 1e-6f);
    EXPECT_NEAR(q.Angle(), kMathPi / 2, 1e-5f);
    Quat negated{-q.x, -q.y, -q.z, -q.w};
    EXPECT_NEAR(negated.Angle(), kMathPi / 2, 1e-5f);  // |w|: the same rotation
    // Twist about Z of a Z rotation followed by a swing about X.
    Quat swingTwist = Quat::FromAxisAngle({1, 0, 0}, 0.3f) * Quat::FromAxisAngle({0, 0, 1}, -0.8f);
    EXPECT_NEAR(swingTwist.TwistAngle({0, 0, 1}), -0.8f, 1e-5f);
    EXPECT_EQ(Quat(1, 0, 0, 0).TwistAngle({0, 0, 1}), 0.0f);
    EXPECT_EQ(Quat::FromAxisAngle({0, 0, 0}, 1.0f).w, 1.0f);  // zero axis: identity
    EXPECT_EQ(Quat(0, 0, 0, 0).Normalized().w, 1.0f);
}

TEST(QuatTest, SlerpTakesTheShorterArcAndBlendsLinearlyWhenClose)
{
    Quat a = Quat::FromAxisAngle({0, 1, 0}, 0.2f);
    Quat b = Quat::FromAxisAngle({0, 1, 0}, 1.4f);
    ExpectQuatNear(Quat::Slerp(a, b, 0.5f), Quat::FromAxisAngle({0, 1, 0}, 0.8f), 1e-6f);
    // b negated is the same rotation: the blend must not go the long way round.
    Quat nb{-b.x, -b.y, -b.z, -b.w};
    ExpectQuatNear(Quat::Slerp(a, nb, 0.5f), Quat::FromAxisAngle({0, 1, 0}, 0.8f), 1e-6f);
    // Cosine above 0.999: normalised lerp.
    Quat c = Quat::FromAxisAngle({0, 1, 0}, 0.25f);
    Quat blend = Quat::Slerp(a, c, 0.3f);
    Quat lerp = Quat{a.x * 0.7f + c.x * 0.3f, a.y * 0.7f + c.y * 0.3f, a.z * 0.7f + c.z * 0.3f,
                     a.w * 0.7f + c.w * 0.3f}.Normalized();
    ExpectQuatNear(blend, lerp, 1e-7f);
    EXPECT_TRUE(blend.IsUnit(1e-5f));
}

TEST(QuatTest, IsUnitNeedsFiniteComponents)
{
    EXPECT_TRUE(Quat(0, 0, 0, 1).IsUnit(1e-4f));
    EXPECT_FALSE(Quat(0, 0, 0, 1.01f).IsUnit(1e-3f));
    EXPECT_TRUE(Quat(0, 0, 0, 1.01f).IsUnit(0.03f));
    EXPECT_FALSE(Quat(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1).IsUnit(10.0f));
}

TEST(QuatTest, MatrixRoundTripAndRefusals)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 50; ++i) {
        Quat q = RandomQsTransform(rng, true).rotation;
        Quat back;
        ASSERT_TRUE(Quat::FromMatrix(Mat44::FromRotation(q), 1e-4f, &back));
        ExpectQuatNear(back, q, 1e-5f);
    }
    Mat44 mirror;
    mirror.rows[0] = {-1, 0, 0, 0};
    Quat untouched{1, 2, 3, 4};
    EXPECT_FALSE(Quat::FromMatrix(mirror, 1e-4f, &untouched));
    Mat44 scaled = Mat44::FromTransform(QsTransform::Make({}, {}, {2, 1, 1}));
    EXPECT_FALSE(Quat::FromMatrix(scaled, 1e-4f, &untouched));
    EXPECT_EQ(untouched.w, 4.0f);
}

TEST(QsTransformTest, CompositionInverseAndMatricesAgree)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 50; ++i) {
        QsTransform a = RandomQsTransform(rng, false);
        QsTransform b = RandomQsTransform(rng, false);
        QsTransform ab = QsTransform::Mul(a, b);
        // The parent's scale does not act on the child's translation.
        Vec4 expected = a.translation + a.rotation.Rotate(b.translation);
        ExpectVecNear(ab.translation, expected, 1e-5f);
        ExpectVecNear(ab.scale, a.scale * b.scale, 1e-6f);
        QsTransform local = QsTransform::MulInverse(a, ab);
        ExpectVecNear(local.translation, b.translation, 1e-4f);
        ExpectQuatNear(local.rotation, b.rotation, 1e-5f);
        ExpectVecNear(local.scale, b.scale, 1e-5f);
        QsTransform identity = QsTransform::Mul(a, a.Inverse());
        ExpectVecNear(identity.translation, {}, 1e-5f);
        ExpectVecNear(identity.scale, {1, 1, 1}, 1e-5f);
        ExpectQuatNear(identity.rotation, Quat::Identity(), 1e-6f);
        // With unit scale the transform composes like its matrices (child, then parent).
        QsTransform ua = RandomQsTransform(rng, true);
        QsTransform ub = RandomQsTransform(rng, true);
        Mat44 product = Mat44::FromTransform(ub) * Mat44::FromTransform(ua);
        Vec4 p{0.3f, -1.2f, 0.7f, 1.0f};
        ExpectVecNear(product.TransformPoint(p), QsTransform::Mul(ua, ub).TransformPoint(p), 1e-4f);
    }
    QsTransform zeroScale = QsTransform::Make({1, 0, 0}, {}, {0, 2, 1});
    Vec4 inverseScale = zeroScale.Inverse().scale;
    EXPECT_EQ(inverseScale.x, 0.0f);
    EXPECT_EQ(inverseScale.y, 0.5f);
}

TEST(QsTransformTest, ValidityIsFiniteWithAUnitRotation)
{
    EXPECT_TRUE(QsTransform::Identity().IsValid());
    EXPECT_TRUE(QsTransform::Make({}, Quat(0, 0, 0, 1.0004f)).IsValid());
    EXPECT_FALSE(QsTransform::Make({}, Quat(0, 0, 0, 1.001f)).IsValid());
    EXPECT_FALSE(QsTransform::Make({std::numeric_limits<float>::infinity(), 0, 0}, {}).IsValid());
    EXPECT_FALSE(QsTransform::Make({}, {}, {std::numeric_limits<float>::quiet_NaN(), 1, 1}).IsValid());
    // The fourth lane carries nothing.
    EXPECT_TRUE(QsTransform::Make({0, 0, 0, std::numeric_limits<float>::quiet_NaN()}, {}).IsValid());
}

TEST(Mat44Test, InverseWithinToleranceAndSingularRefused)
{
    std::mt19937 rng(3);
    QsTransform t = RandomQsTransform(rng, false);
    Mat44 m = Mat44::FromTransform(t);
    Mat44 inverse;
    ASSERT_TRUE(m.Inverse(1.1920929e-7f, &inverse));
    Mat44 product = m * inverse;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.rows[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    }
    Mat44 singular;
    singular.rows[2] = singular.rows[0] * 2.0f;
    Mat44 untouched;
    untouched.rows[3] = {9, 9, 9, 9};
    EXPECT_FALSE(singular.Inverse(1.1920929e-7f, &untouched));
    EXPECT_EQ(untouched.rows[3].x, 9.0f);
    // The tolerance is strict: |det| must be above it.
    Mat44 small = Mat44::FromTransform(QsTransform::Make({}, {}, {0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(small.Inverse(0.125f, &untouched));
    EXPECT_TRUE(small.Inverse(0.12f, &untouched));
}

TEST(Mat44Test, Orthonormality)
{
    EXPECT_TRUE(Mat44::FromRotation(Quat::FromEuler(0.1f, 0.2f, 0.3f)).IsOrthonormal(1e-5f));
    Mat44 skew;
    skew.rows[1] = {0.01f, 1, 0, 0};
    EXPECT_FALSE(skew.IsOrthonormal(1e-3f));
    EXPECT_TRUE(skew.IsOrthonormal(0.02f));
}

TEST(LaneMathTest, LanesAndClampedArcsine)
{
    Vec4 s = Sin4({0, kMathPi / 2, kMathPi, -kMathPi / 6});
    EXPECT_NEAR(s.y, 1.0f, 1e-6f);
    EXPECT_NEAR(s.w, -0.5f, 1e-6f);
    EXPECT_NEAR(Cos4({0, kMathPi, 0, 0}).y, -1.0f, 1e-6f);
    Vec4 a = Asin4({1.0000001f, -2.0f, 0.5f, 0});
    EXPECT_NEAR(a.x, kMathPi / 2, 1e-6f);
    EXPECT_NEAR(a.y, -kMathPi / 2, 1e-6f);
    EXPECT_NEAR(a.z, kMathPi / 6, 1e-6f);
    EXPECT_EQ(Atan2(0.0f, 0.0f), 0.0f);
    EXPECT_NEAR(Atan2(1.0f, -1.0f), 3 * kMathPi / 4, 1e-6f);
    EXPECT_EQ(Vec4(0, 0, 0).Normalized3().x, 0.0f);
}

}  // namespace
}  // namespace kit
