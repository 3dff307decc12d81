#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/kit/kit_anim.h"
#include "physics/AnimationResource.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/ModelPhysicsObject.h"
#include "physics/SkeletonResource.h"
#include "platform/core/Matrix44.h"
#include "tools/content/PhysicsFileWriter.h"

namespace {

// A resource loaded from bytes the test keeps.
template <class R>
R* LoadFrom(const std::vector<uint8_t>& bytes)
{
    auto* resource = new R();
    resource->SetBorrowedData(bytes.data(), bytes.size());
    (void)resource->OnDataLoaded();
    return resource;
}

std::vector<uint8_t> ThreeBones()
{
    return WriteSkeletonFile("rig", {{"root", -1, {0.0f, 1.0f, 0.0f}}, {"arm", 0, {2.0f, 0.0f, 0.0f}}, {"hand", 1, {0.0f, 0.0f, 3.0f}}});
}

TEST(SkeletonResourceTest, KeepsTheFirstSkeletonAndRefusesOtherBytes)
{
    const std::vector<uint8_t> skeleton = ThreeBones();
    SkeletonResource* good = LoadFrom<SkeletonResource>(skeleton);
    ASSERT_NE(good->GetSkeleton(), nullptr);
    EXPECT_EQ(good->GetTag(), SkeletonResource::kTagSkeleton);
    EXPECT_EQ(good->GetSkeleton()->BoneCount(), 3);
    good->Release();

    const std::vector<uint8_t> cut(skeleton.begin(), skeleton.begin() + long(skeleton.size() / 2));
    const std::vector<uint8_t> animation = WriteAnimationFile("rig", 1.0f, 3);
    for (const std::vector<uint8_t>* bytes : {&cut, &animation}) {
        SkeletonResource* bad = LoadFrom<SkeletonResource>(*bytes);
        EXPECT_EQ(bad->GetSkeleton(), nullptr);
        EXPECT_EQ(bad->GetTag(), SkeletonResource::kTagInvalid);
        bad->Release();
    }
    AnimationResource* notAnimation = LoadFrom<AnimationResource>(skeleton);
    EXPECT_EQ(notAnimation->GetTag(), AnimationResource::kTagInvalid) << "a container with a skeleton is no animation";
    notAnimation->Release();
}

class ModelPhysicsObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CharacterPhysicsManager::Create());
        object = g_characterPhysicsManager->CreateModelPhysicsObject();
        skeleton = LoadFrom<SkeletonResource>(skeletonBytes);
        animation = LoadFrom<AnimationResource>(animationBytes);
    }
    void TearDown() override
    {
        g_characterPhysicsManager->ReleaseModelPhysicsObject(&object);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(g_characterPhysicsManager->GetLiveModelObjectCount(), 0u);
        skeleton->Release();
        animation->Release();
        CharacterPhysicsManager::Destroy();
    }

    std::vector<uint8_t> skeletonBytes = ThreeBones();
    std::vector<uint8_t> animationBytes = WriteAnimationFile("rig", 2.5f, 3);
    ModelPhysicsObject* object = nullptr;
    SkeletonResource* skeleton = nullptr;
    AnimationResource* animation = nullptr;
};

TEST_F(ModelPhysicsObjectTest, AnUnboundObjectHasNoBonesAndTakesNoAnimations)
{
    int32_t count = 0;
    EXPECT_FALSE(object->GetBoneCount(&count));
    EXPECT_EQ(count, -1);
    int16_t bone = 0;
    EXPECT_FALSE(object->FindBone("root", &bone));
    EXPECT_EQ(bone, -1);
    EXPECT_FALSE(object->AddAnimation("idle", animation));
    Matrix44 m;
    EXPECT_FALSE(object->GetBoneModelTransform(0, &m));
}

TEST_F(ModelPhysicsObjectTest, BindsOneSkeletonAndAnswersItsBones)
{
    ASSERT_TRUE(object->BindSkeleton("rig", skeleton));
    EXPECT_FALSE(object->BindSkeleton("rig", skeleton)) << "a second skeleton is refused";
    int32_t count = 0;
    ASSERT_TRUE(object->GetBoneCount(&count));
    EXPECT_EQ(count, 3);
    int16_t hand = -1;
    EXPECT_TRUE(object->FindBone("hand", &hand));
    EXPECT_EQ(hand, 2);
    EXPECT_STREQ(object->GetBoneName(1), "arm");
    EXPECT_EQ(object->GetBoneName(3), nullptr);
    EXPECT_EQ(object->GetBoneName(-1), nullptr);

    // Model space composes the parents: the hand sits at (2, 1, 3).
    Matrix44 model;
    ASSERT_TRUE(object->GetBoneModelTransform(2, &model));
    EXPECT_FLOAT_EQ(model.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(model.m[3][1], 1.0f);
    EXPECT_FLOAT_EQ(model.m[3][2], 3.0f);
    Matrix44 inverse;
    ASSERT_TRUE(object->GetInverseBindMatrix(2, &inverse));
    EXPECT_FLOAT_EQ(inverse.m[3][0], -2.0f);
    EXPECT_FALSE(object->GetInverseBindMatrix(3, &inverse));
    EXPECT_FLOAT_EQ(inverse.m[0][0], 1.0f) << "identity out of range";

    // Moving the arm moves the hand with it; the rest pose stays.
    Matrix44 moved = Matrix44::Identity();
    moved.m[3][0] = 5.0f;
    moved.m[3][1] = 1.0f;
    ASSERT_TRUE(object->SetBoneModelTransform(1, moved, true));
    ASSERT_TRUE(object->GetBoneModelTransform(2, &model));
    EXPECT_FLOAT_EQ(model.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(model.m[3][2], 3.0f);
    ASSERT_TRUE(object->GetRestBoneModelTransform(2, &model));
    EXPECT_FLOAT_EQ(model.m[3][0], 2.0f);
    // Without propagation the hand keeps its place.
    moved.m[3][0] = 9.0f;
    ASSERT_TRUE(object->SetBoneModelTransform(1, moved, false));
    ASSERT_TRUE(object->GetBoneModelTransform(2, &model));
    EXPECT_FLOAT_EQ(model.m[3][0], 5.0f);
    EXPECT_FALSE(object->SetBoneModelTransform(7, moved, false));
}

TEST_F(ModelPhysicsObjectTest, NamedAnimationsAnswerTheirLengthUntilRemoved)
{
    ASSERT_TRUE(object->BindSkeleton("rig", skeleton));
    ASSERT_TRUE(object->AddAnimation("idle", animation));
    EXPECT_FALSE(object->AddAnimation("idle", animation)) << "a name held already";
    float length = -1.0f;
    EXPECT_TRUE(object->GetAnimationDuration("idle", &length));
    EXPECT_FLOAT_EQ(length, 2.5f);
    EXPECT_FALSE(object->GetAnimationDuration("walk", &length));
    EXPECT_EQ(length, 0.0f);
    EXPECT_TRUE(object->RemoveAnimation("idle"));
    EXPECT_FALSE(object->RemoveAnimation("idle"));
    EXPECT_FALSE(object->GetAnimationDuration("idle", &length));

    auto* unloaded = new AnimationResource();
    EXPECT_FALSE(object->AddAnimation("bad", unloaded)) << "not loaded";
    unloaded->Release();
}

TEST_F(ModelPhysicsObjectTest, SecondaryMotionRequestsNeedTheFeatureSetUp)
{
    ASSERT_TRUE(object->BindSkeleton("rig", skeleton));
    SecondaryMotionRequest request;
    request.timeStep = 1.0f / 30.0f;
    EXPECT_FALSE(object->SetFeatureRequest(ModelPhysicsObject::kFeatureSecondaryMotion, request));
    EXPECT_FALSE(object->LoadFeature(3, animation)) << "only kind 4";
    EXPECT_FALSE(object->HasSecondaryMotion());
    ASSERT_TRUE(object->LoadFeature(ModelPhysicsObject::kFeatureSecondaryMotion, animation));
    EXPECT_TRUE(object->HasSecondaryMotion());
    EXPECT_TRUE(object->SetFeatureRequest(ModelPhysicsObject::kFeatureSecondaryMotion, request));
    EXPECT_EQ(object->GetRequestCount(), 1u);
    EXPECT_EQ(object->GetUpdateFlags() & ModelPhysicsObject::kUpdateSecondaryMotion, ModelPhysicsObject::kUpdateSecondaryMotion);
}

}  // namespace
