// The affine, quaternion, vector and scalar helpers of the component code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Matrix44.h"
#include "platform/core/Quaternion.h"
#include "platform/core/ResultLog.h"
#include "platform/core/ScalarMath.h"
#include "platform/core/Vector3.h"

namespace {

void ExpectVectorNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

Vector3 Apply(const Matrix44& m, Vector3 v)
{
    Matrix44::TransformPointInPlace(&v, m);
    return v;
}

TEST(MathHelpersTest, QuarterTurnAboutYMapsXToMinusZAndZToX)
{
    Matrix44 m = Matrix44::Identity();
    const float angles[3] = {0, kHalfPi, 0};
    Matrix44::FromEulerAngles(&m, angles);
    ExpectVectorNear(Apply(m, {1, 0, 0}), {0, 0, -1});
    ExpectVectorNear(Apply(m, {0, 0, 1}), {1, 0, 0});
    Matrix44 y = Matrix44::Identity();
    Matrix44::RotationY(&y, kHalfPi);
    ExpectVectorNear(Apply(y, {1, 0, 0}), {0, 0, -1});
}

TEST(MathHelpersTest, DecomposeGivesTranslationAnglesAndSignedScale)
{
    Matrix44 m = Matrix44::Identity();
    const float position[3] = {1, 2, 3};
    const float angles[3] = {0.3f, -0.4f, 0.5f};
    Matrix44::FromTranslationRotationScale(&m, position, angles, 2.0f);
    float parts[7];
    Matrix44::Decompose(parts, m);
    EXPECT_NEAR(parts[0], 1, 1e-6);
    EXPECT_NEAR(parts[2], 3, 1e-6);
    EXPECT_NEAR(parts[3], 0.3f, 1e-5);
    EXPECT_NEAR(parts[4], -0.4f, 1e-5);
    EXPECT_NEAR(parts[5], 0.5f, 1e-5);
    EXPECT_NEAR(parts[6], 2.0f, 1e-5);
    // A mirrored basis answers a negative scale.
    Matrix44::FromTranslationRotationScale(&m, position, angles, -1.5f);
    Matrix44::Decompose(parts, m);
    EXPECT_NEAR(parts[6], -1.5f, 1e-5);
}

TEST(MathHelpersTest, RotationsPostMultiplyLikeTheirMatrices)
{
    const float angles[3] = {0.3f, -0.7f, 1.1f};
    Matrix44 built = Matrix44::Identity();
    Matrix44::FromEulerAngles(&built, angles);
    Matrix44 stepped = Matrix44::Identity();
    const float zero[3] = {0, 0, 0};
    Matrix44::FromEulerAngles(&stepped, zero);
    stepped.RotateX(angles[0]);
    stepped.RotateY(angles[1]);
    stepped.RotateZ(angles[2]);
    Quaternion q;
    Quaternion::FromEulerAngles(&q, angles);
    Matrix44 byQuaternion = Matrix44::Identity();
    Matrix44::FromEulerAngles(&byQuaternion, zero);
    byQuaternion.RotateByQuaternion(q);
    Matrix44 byAxis = Matrix44::Identity();
    Matrix44::FromEulerAngles(&byAxis, zero);
    byAxis.RotateAxisAngle({1, 0, 0}, angles[0]);
    byAxis.RotateAxisAngle({0, 1, 0}, angles[1]);
    byAxis.RotateAxisAngle({0, 0, 1}, angles[2]);
    const Vector3 v{0.2f, -1.3f, 0.7f};
    ExpectVectorNear(Apply(stepped, v), Apply(built, v));
    ExpectVectorNear(Apply(byQuaternion, v), Apply(built, v));
    ExpectVectorNear(Apply(byAxis, v), Apply(built, v));
}

TEST(MathHelpersTest, AffineInverseUndoesTheTransform)
{
    Matrix44 m = Matrix44::Identity();
    const float position[3] = {4, -2, 1};
    const float angles[3] = {0.2f, 0.9f, -0.3f};
    Matrix44::FromTranslationRotationScale(&m, position, angles, 3.0f);
    Matrix44 inverse = Matrix44::Identity();
    Matrix44::InverseAffine(m, &inverse);
    const Vector3 v{1, 2, 3};
    ExpectVectorNear(Apply(inverse, Apply(m, v)), v, 1e-4f);
}

// Every report's code and level word, repeats included.
class MathReportRecorder final : public ResultLogHost {
public:
    explicit MathReportRecorder(std::vector<std::pair<Result, std::string>>* seen) : m_seen(seen) {}
    void BeforeReport(const ReportRecord& record) override { m_seen->push_back({record.code, record.levelWord}); }

private:
    std::vector<std::pair<Result, std::string>>* m_seen;
};

TEST(MathHelpersTest, SingularAffineInverseGivesIdentityAndAWarning)
{
    // An entity scaled to 0: 1 / det would fill the result with infinities.
    std::vector<std::pair<Result, std::string>> seen;
    ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<MathReportRecorder>(&seen)), 0);
    Matrix44 m = Matrix44::Identity();
    const float position[3] = {4, -2, 1};
    const float angles[3] = {0.2f, 0.9f, -0.3f};
    Matrix44::FromTranslationRotationScale(&m, position, angles, 0.0f);
    Matrix44 inverse = m;
    Matrix44::InverseWithDeterminant(&inverse, m, Matrix44::Determinant3x3(m));
    Matrix44 inPlace = m;
    Matrix44::InverseWithDeterminantCopy(&inPlace, Matrix44::Determinant3x3(m));
    DestroyResultLog();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float expected = (r == c && r < 3) ? 1.0f : 0.0f;
            EXPECT_EQ(inverse.m[r][c], expected) << r << "," << c;
            EXPECT_EQ(inPlace.m[r][c], expected) << r << "," << c;
        }
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, kResultSingularMatrix);
    EXPECT_EQ(seen[0].second.rfind("warning", 0), 0u) << seen[0].second;
}

TEST(MathHelpersTest, QuaternionsComposeInApplicationOrder)
{
    Quaternion a, b, ab;
    Quaternion::FromAxisAngle(&a, {1, 0, 0}, 0.7f);
    Quaternion::FromAxisAngle(&b, {0, 1, 0}, -1.2f);
    Quaternion::Multiply(&ab, a, b);
    const Vector3 v{0.3f, 0.5f, -0.8f};
    Vector3 stepwise, once;
    Quaternion::RotateVector(&stepwise, v, a);
    Quaternion::RotateVector(&stepwise, stepwise, b);
    Quaternion::RotateVector(&once, v, ab);
    ExpectVectorNear(once, stepwise);
    Quaternion c = a;
    c.PreMultiply(b);
    ExpectVectorNear({c.x, c.y, c.z}, {ab.x, ab.y, ab.z});
}

TEST(MathHelpersTest, QuaternionFromEulerMatchesTheMatrix)
{
    const float cases[][3] = {{0.3f, -0.7f, 1.1f}, {kHalfPi, 0.2f, -0.4f}, {-2.0f, 1.0f, 0.5f}};
    for (const auto& angles : cases) {
        Quaternion q;
        Quaternion::FromEulerAngles(&q, angles);
        Matrix44 m = Matrix44::Identity();
        Matrix44::FromEulerAngles(&m, angles);
        const Vector3 v{0.4f, -1.0f, 2.0f};
        Vector3 rotated;
        Quaternion::RotateVector(&rotated, v, q);
        ExpectVectorNear(rotated, Apply(m, v));
    }
}

TEST(MathHelpersTest, FromTwoVectors)
{
    Quaternion q;
    Quaternion::FromTwoVectors(&q, {0, 0, 1}, {0, 0, -1});
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0);
    EXPECT_EQ(q.w, 0);
    Quaternion::FromTwoVectors(&q, {1, 0, 0}, {0, 1, 0});
    Vector3 r;
    Quaternion::RotateVector(&r, Vector3{1, 0, 0}, q);
    ExpectVectorNear(r, {0, 1, 0});
}

TEST(MathHelpersTest, NormalisingNearZero)
{
    const float tiny = std::sqrt(1.0e-7f);
    Vector3 out;
    Vector3::Normalized(&out, {tiny, 0, 0});
    ExpectVectorNear(out, {0, 0, 0}, 0);
    const float small = std::sqrt(1.0e-6f);
    Vector3::GetNormalized({small, 0, 0}, &out);
    EXPECT_NEAR(out.Length(), 1.0f, 1e-6);
    Vector3 v{tiny, 0, 0};
    EXPECT_EQ(Vector3::SetLength(&v, 3.0f), 0.0f);
    ExpectVectorNear(v, {0, 0, 0}, 0);
    v = {0, 2, 0};
    EXPECT_EQ(Vector3::SetLength(&v, 3.0f), 3.0f);
    ExpectVectorNear(v, {0, 3, 0});
    EXPECT_EQ(Vector3::LengthXZ({3, 100, 4}), 5.0f);
}

TEST(MathHelpersTest, ToUnsigned64TruncatesAndGivesZeroWithoutAnUnsignedValue)
{
    struct Case {
        float value;
        uint64_t expected;
    };
    const Case cases[] = {
        {2.9f, 2},
        {0.0f, 0},
        {-1.5f, 0},  // no unsigned value: 0, not whatever the conversion happens to give
        {-1.0e30f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {9223372036854775808.0f, uint64_t(1) << 63},
        {1.5e19f, static_cast<uint64_t>(static_cast<double>(1.5e19f))},
    };
    for (const Case& c : cases) {
        uint64_t out[3] = {7, 7, 7};
        Vector3::ToUnsigned64({c.value, c.value, 1.0f}, out);
        EXPECT_EQ(out[0], c.expected) << c.value;
        EXPECT_EQ(out[1], out[0]);
        EXPECT_EQ(out[2], 1u);
    }
}

TEST(MathHelpersTest, Scalars)
{
    EXPECT_NEAR(RadiansToDegrees(kPi), 180.0f, 1e-4);
    EXPECT_NEAR(DegreesToRadians(90.0f), kHalfPi, 1e-6);
    EXPECT_EQ(Saturate(1.5f), 1.0f);
    EXPECT_EQ(Saturate(-0.5f), 0.0f);
    EXPECT_EQ(Clamp(5.0f, 1.0f, 3.0f), 3.0f);
    EXPECT_TRUE(IsNearlyZero(1.1920929e-7f));
    EXPECT_FALSE(IsNearlyZero(2.0e-7f));
    EXPECT_EQ(BitMask64(65), 2u);
}

}  // namespace
