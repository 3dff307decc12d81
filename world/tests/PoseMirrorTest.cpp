#include "world/PlacementTransform.h"
#include "world/PoseMirror.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/WorldPosition.h"

namespace {

Vector3 Rotated(const Quaternion& q, const Vector3& v)
{
    Vector3 out;
    Quaternion::RotateVector(&out, q, v);
    return out;
}

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(PoseMirrorTest, AnInvertedAxisNegatesThePositionAndTurnsAboutThatAxis)
{
    Vector3 position{1.0f, 2.0f, 3.0f};
    Quaternion orientation;
    PoseMirror(&position, &orientation, Vector3{-1.0f, 1.0f, 1.0f});
    ExpectNear(position, Vector3{-1.0f, 2.0f, 3.0f});
    ExpectNear(Rotated(orientation, Vector3{1.0f, 0.0f, 0.0f}), Vector3{1.0f, 0.0f, 0.0f});
    ExpectNear(Rotated(orientation, Vector3{0.0f, 1.0f, 0.0f}), Vector3{0.0f, -1.0f, 0.0f});
    ExpectNear(Rotated(orientation, Vector3{0.0f, 0.0f, 1.0f}), Vector3{0.0f, 0.0f, -1.0f});
}

TEST(PoseMirrorTest, AShapeAxisIsMirroredUpToItsOwnSign)
{
    // A capsule lying along (1, 1, 0) under an X mirror lies along (-1, 1, 0).
    Quaternion orientation;
    Quaternion::FromAxisAngle(&orientation, Vector3{0.0f, 0.0f, 1.0f}, 0.78539816f);
    Vector3 position{};
    PoseMirror(&position, &orientation, Vector3{-1.0f, 1.0f, 1.0f});
    const Vector3 axis = Rotated(orientation, Vector3{1.0f, 0.0f, 0.0f});
    const float s = 0.70710678f;
    EXPECT_NEAR(std::abs(axis.x * -s + axis.y * s), 1.0f, 1e-5f);
}

TEST(PoseMirrorTest, NoInvertedAxisChangesNothingAndTwoMakeAHalfTurnAboutTheThird)
{
    Vector3 position{1.0f, 2.0f, 3.0f};
    Quaternion orientation;
    PoseMirror(&position, &orientation, Vector3{1.0f, 0.0f, 2.0f});
    ExpectNear(position, Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(orientation.w, 1.0f);

    PoseMirror(&position, &orientation, Vector3{-1.0f, -1.0f, 1.0f});
    ExpectNear(position, Vector3{-1.0f, -2.0f, 3.0f});
    ExpectNear(Rotated(orientation, Vector3{1.0f, 0.0f, 0.0f}), Vector3{-1.0f, 0.0f, 0.0f});
    ExpectNear(Rotated(orientation, Vector3{0.0f, 0.0f, 1.0f}), Vector3{0.0f, 0.0f, 1.0f});
}

TEST(PlacementTransformTest, OnlyTranslationRecordsPlace)
{
    SceneNode* node = reinterpret_cast<SceneNode*>(0x1000);
    PlacementRecord record;
    record.type = PlacementRecord::kTranslation;
    record.translation[0] = 12.5;
    record.translation[2] = -3.0;
    WorldPosition out;
    bool success = true;
    EXPECT_EQ(PlacementTransform(0, node, &record, &out, &success, 7), node);
    EXPECT_TRUE(success);
    EXPECT_FLOAT_EQ(out.local.x, 12.5f);
    EXPECT_FLOAT_EQ(out.local.z, -3.0f);

    record.type = 2;
    EXPECT_EQ(PlacementTransform(0, node, &record, &out, &success, 7), node);
    EXPECT_FALSE(success);
    success = true;
    PlacementTransform(0, node, nullptr, &out, &success, 7);
    EXPECT_FALSE(success);
}

}  // namespace
