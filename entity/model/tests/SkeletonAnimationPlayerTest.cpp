#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/model/ModelSetNode.h"
#include "entity/model/SkeletonAnimationPlayer.h"
#include "physics/AnimationResource.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/ModelPhysicsObject.h"
#include "physics/SkeletonResource.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/tests/SceneTestFixture.h"
#include "render/BoneNameMapping.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/ViewEnvironmentState.h"
#include "tools/content/PhysicsFileWriter.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

namespace {

template <class R>
R* LoadFrom(const std::vector<uint8_t>& bytes)
{
    auto* resource = new R();
    resource->SetBorrowedData(bytes.data(), bytes.size());
    (void)resource->OnDataLoaded();
    return resource;
}

DeltaTimer Seconds(double seconds)
{
    DeltaTimer frame;
    frame.delta = static_cast<int64_t>(seconds * 300000.0 + 0.5);
    return frame;
}

class SkeletonAnimationPlayerTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(CharacterPhysicsManager::Create());
        skeleton = LoadFrom<SkeletonResource>(skeletonBytes);
        idle = LoadFrom<AnimationResource>(idleBytes);
        walk = LoadFrom<AnimationResource>(walkBytes);
        player = new SkeletonAnimationPlayer();
        ASSERT_TRUE(player->SetupModelSkeleton(skeleton));
        ModelPhysicsObject* object = player->GetSkeletonObject();
        ASSERT_TRUE(object->AddAnimation("idle", idle));
        ASSERT_TRUE(object->AddAnimation("walk", walk));
    }
    void TearDown() override
    {
        delete player;
        EXPECT_EQ(g_characterPhysicsManager->GetLiveModelObjectCount(), 0u);
        skeleton->Release();
        idle->Release();
        walk->Release();
        CharacterPhysicsManager::Destroy();
        SceneFixture::TearDown();
    }

    std::vector<uint8_t> skeletonBytes =
        WriteSkeletonFile("prop", {{"base", -1, {0.0f, 0.5f, 0.0f}}, {"lid", 0, {1.0f, 0.0f, 0.0f}}});
    std::vector<uint8_t> idleBytes = WriteAnimationFile("prop", 2.0f, 2);
    std::vector<uint8_t> walkBytes = WriteAnimationFile("prop", 4.0f, 2);
    SkeletonResource* skeleton = nullptr;
    AnimationResource* idle = nullptr;
    AnimationResource* walk = nullptr;
    SkeletonAnimationPlayer* player = nullptr;
};

TEST_F(SkeletonAnimationPlayerTest, ALoopingAnimationWrapsWithinItsLength)
{
    player->PlayAnimation("idle", 0.0f, true);
    EXPECT_FLOAT_EQ(player->GetAnimationLength(), 2.0f);
    player->Update(Seconds(5.0));
    EXPECT_NEAR(player->GetAnimationTime(), 1.0f, 1e-5f);

    player->PlayAnimation("unknown", 0.5f, true);
    EXPECT_EQ(player->GetAnimationLength(), 0.0f);
    player->Update(Seconds(1.0));
    EXPECT_EQ(player->GetAnimationTime(), 0.0f) << "no length: the time stays at 0";

    player->PlayAnimation("walk", 1.0f, false);
    player->Update(Seconds(1.0));
    EXPECT_EQ(player->GetAnimationTime(), 1.0f) << "only looping animations advance here";
}

TEST_F(SkeletonAnimationPlayerTest, FadesScaleTheAdvanceOfTheTime)
{
    player->PlayAnimation("walk", 0.0f, true);
    player->FadeIn(0.5f, false);
    player->Update(Seconds(0.1));
    EXPECT_NEAR(player->GetAnimationTime(), 0.1f * 0.2f, 1e-5f);
    player->Update(Seconds(0.1));  // 0.2 s of the fade have passed: 0.4 of the step
    EXPECT_NEAR(player->GetAnimationTime(), 0.02f + 0.1f * 0.4f, 1e-5f);
    player->Update(Seconds(0.4));  // reaches the fade's end
    const float before = player->GetAnimationTime();
    player->Update(Seconds(0.1));
    EXPECT_NEAR(player->GetAnimationTime() - before, 0.1f, 1e-5f);

    player->FadeOut(1.0f);
    player->Update(Seconds(0.25));
    EXPECT_NEAR(player->GetAnimationTime() - before - 0.1f, 0.25f * 0.75f, 1e-5f);
    const float faded = player->GetAnimationTime();
    player->Update(Seconds(2.0));  // fully out: no advance
    EXPECT_FLOAT_EQ(player->GetAnimationTime(), faded);

    player->FadeIn(0.0f, true);
    EXPECT_EQ(player->flags & SkeletonAnimationPlayer::kFading, 0u);
    EXPECT_EQ(player->GetAnimationTime(), 0.0f);
}

TEST_F(SkeletonAnimationPlayerTest, ARegisteredAnimationLeavesTheSkeletonWhenAnotherStarts)
{
    ModelPhysicsObject* object = player->GetSkeletonObject();
    float length = 0.0f;
    player->PlayAnimation("idle", 0.0f, true);
    player->flags |= SkeletonAnimationPlayer::kStopByName;
    player->PlayAnimation("idle", 0.7f, true);
    EXPECT_TRUE(object->GetAnimationDuration("idle", &length)) << "the same name removes nothing";
    EXPECT_FLOAT_EQ(player->GetAnimationTime(), 0.7f);

    player->flags |= SkeletonAnimationPlayer::kStopByName;
    player->PlayAnimation("walk", 0.0f, false);
    EXPECT_FALSE(object->GetAnimationDuration("idle", &length)) << "another name removes the registered one";
    EXPECT_EQ(player->flags & (SkeletonAnimationPlayer::kLooping | SkeletonAnimationPlayer::kStopByName), 0u);

    player->flags |= SkeletonAnimationPlayer::kStopByName;
    player->StopAnimation();
    EXPECT_FALSE(object->GetAnimationDuration("walk", &length));
    EXPECT_EQ(player->GetAnimationName(), nullptr);
    EXPECT_NE(player->flags & SkeletonAnimationPlayer::kStopped, 0u);

    player->PlayAnimationRandomStart("gone");
    EXPECT_EQ(player->GetAnimationTime(), 0.0f) << "no length, no random start time";
    EXPECT_NE(player->flags & SkeletonAnimationPlayer::kRandomStart, 0u);
}

TEST_F(SkeletonAnimationPlayerTest, TheModelInstanceGetsABoneNameMappingThatThePoseIsWrittenInto)
{
    ModelResource* model = new ModelResource();
    ModelResource::Description description;
    description.modelKind = 7;
    model->SetDescription(description);
    {
        ModelInstance instance(model);
        player->BindModelInstance(&instance);
        BoneNameMapping* mapping = instance.GetMaterialSet();
        ASSERT_NE(mapping, nullptr);
        EXPECT_EQ(mapping, player->GetBoneNameMapping());
        EXPECT_EQ(mapping->GetModelKind(), 7);
        ASSERT_EQ(mapping->GetBoneCount(), 2u);
        EXPECT_STREQ(mapping->GetBoneName(1), "lid");

        EXPECT_EQ(player->BeginPoseOutput(), mapping->GetEntries());
        Matrix44 sample = Matrix44::Identity();
        sample.m[3][0] = 4.0f;
        sample.m[3][3] = 9.0f;  // not part of the 4x3 entry
        player->WritePoseSample(1, sample);
        player->WritePoseSample(2, sample);  // out of range: ignored
        EXPECT_EQ(mapping->GetEntries()[1].rows[3][0], 4.0f);
        EXPECT_EQ(mapping->outputPasses, 1u);
        EXPECT_EQ(mapping->samplesWritten, 1u);
    }
    model->Release();
}

TEST_F(SkeletonAnimationPlayerTest, BonesAnswerInTheModelSetsSpaceOnceTheNodeIsSet)
{
    EXPECT_EQ(player->FindBone("lid"), 1);
    EXPECT_EQ(player->FindBone("hinge"), -1);
    float position[3] = {};
    ASSERT_TRUE(player->GetBonePosition(1, position));
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[1], 0.5f);

    ModelSetNode node(nullptr, 1);
    const float at[3] = {0.0f, 0.0f, 3.0f};
    const float none[3] = {0.0f, 0.0f, 0.0f};
    node.GetSceneNode()->SetLocalTransform(at, none, 2.0f);
    player->node = &node;
    ASSERT_TRUE(player->GetBonePosition(1, position));
    EXPECT_FLOAT_EQ(position[0], 2.0f);
    EXPECT_FLOAT_EQ(position[1], 1.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    EXPECT_FALSE(player->GetBonePosition(2, position));
    player->node = nullptr;
}

class EnvironmentMultipliersTest : public SkeletonAnimationPlayerTest {
protected:
    void SetUp() override
    {
        SkeletonAnimationPlayerTest::SetUp();
        ASSERT_TRUE(tables.Open({790}));
        TableWriter multipliers(1);
        multipliers.AddRow({0}, Row({1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
        multipliers.AddRow({2}, Row({2.0f, 0.5f, 3.0f, 1.0f, 0.0f, 4.0f}));
        ASSERT_TRUE(tables.Fill(790, multipliers));
        const float point[3] = {1.0f, 2.0f, 3.0f};
        ASSERT_TRUE(player->BindSecondaryMotion(idle, point));
        player->view = 0;
    }
    void TearDown() override
    {
        ViewEnvironmentState::ForSlot(0)->SetActiveParameter(0.0f);
        tables.Close();
        SkeletonAnimationPlayerTest::TearDown();
    }
    static std::vector<uint8_t> Row(std::initializer_list<float> values)
    {
        std::vector<uint8_t> bytes(4 * 8, 0);
        size_t at = 4;
        for (float v : values) {
            std::memcpy(bytes.data() + at, &v, 4);
            at += 4;
        }
        return bytes;
    }
    TestTableSet tables;
};

TEST_F(EnvironmentMultipliersTest, TheEnvironmentValueBlendsTheMultipliersInFromPointThree)
{
    ModelPhysicsObject* object = player->GetSkeletonObject();
    struct Case {
        float c;
        float expected[6];
    };
    const Case cases[] = {
        {0.3f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},  // k = 0
        {0.8f, {2.0f, 0.5f, 3.0f, 1.0f, 0.0f, 4.0f}},  // k = 1
        {0.55f, {1.5f, 0.75f, 2.0f, 1.0f, 0.5f, 2.5f}},  // k = 0.5
    };
    for (const Case& c : cases) {
        ViewEnvironmentState::ForSlot(0)->SetActiveParameter(c.c);
        player->Update(Seconds(1.0 / 30.0));
        const SecondaryMotionRequest& request = object->GetLastRequest();
        ASSERT_TRUE(request.hasMultipliers) << c.c;
        EXPECT_FLOAT_EQ(request.timeStep, SkeletonAnimationPlayer::kParameterTimeStep);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(request.multipliers[i], c.expected[i], 1e-5f) << c.c << " multiplier " << i;
        }
        EXPECT_FLOAT_EQ(player->GetLastEnvironmentValue(), c.c);
    }
    // An unchanged value hands the frame block alone.
    const uint32_t count = object->GetRequestCount();
    player->Update(Seconds(1.0 / 30.0));
    EXPECT_EQ(object->GetRequestCount(), count + 1);
    EXPECT_FALSE(object->GetLastRequest().hasMultipliers);

    player->SetSecondaryMotionParameter(3, 0.25f);
    EXPECT_TRUE(object->GetLastRequest().hasParameter);
    EXPECT_EQ(object->GetLastRequest().parameterIndex, 3);
    EXPECT_FLOAT_EQ(object->GetLastRequest().parameterValue, 0.25f);
}

}  // namespace
