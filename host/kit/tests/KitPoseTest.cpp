#include "host/kit/kit_anim.h"
#include "host/kit/tests/KitTestSkeletons.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace kit {
namespace {

using namespace kit::testing;
using namespace pose_flags;

TEST(SkeletonTest, OwnedNamesCarryTheTagBitAndViewsDoNot)
{
    Skeleton skeleton = Skeleton::Make("biped", {"root", "spine", "head"}, {-1, 0, 1},
                                       {QsTransform(), QsTransform(), QsTransform()}, {"blink"}, {0.5f},
                                       {1, 0, 0});
    EXPECT_TRUE(skeleton.OwnsArrays());
    EXPECT_STREQ(skeleton.BoneName(1), "spine");
    EXPECT_EQ(skeleton.TaggedBoneName(1) & 1u, 1u);
    EXPECT_EQ(skeleton.FindBone("head"), 2);
    EXPECT_EQ(skeleton.FindBone("tail"), -1);
    EXPECT_TRUE(skeleton.LocksTranslation(0));
    EXPECT_FALSE(skeleton.LocksTranslation(2));
    EXPECT_EQ(skeleton.ReferenceFloat(0), 0.5f);
    EXPECT_TRUE(skeleton.IsValid());

    Skeleton copy = skeleton;
    EXPECT_STREQ(copy.BoneName(2), "head");
    EXPECT_NE(copy.BoneName(2), skeleton.BoneName(2));

    Skeleton view = TwoBoneView(0);
    EXPECT_FALSE(view.OwnsArrays());
    EXPECT_STREQ(view.BoneName(1), "b");
    EXPECT_EQ(view.TaggedBoneName(1) & 1u, 0u);
    EXPECT_TRUE(view.IsValid());
    EXPECT_FALSE(TwoBoneView(1).IsValid());  // a bone its own parent
}

TEST(PoseTest, BlockLayoutAndNotOwnedArrays)
{
    std::mt19937 rng(1);
    Skeleton skeleton = RandomSkeleton(rng, 5, 3);
    EXPECT_EQ(Pose::BlockSize(skeleton), 832u);
    alignas(64) unsigned char block[832];
    Pose pose(skeleton, block, sizeof(block));
    EXPECT_EQ(static_cast<void*>(pose.LocalArray().data), block);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(pose.ModelArray().data), block + 5 * 48);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(pose.FlagArray().data), block + 10 * 48);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(pose.FloatSlotArray().data), block + 10 * 48 + 20);
    EXPECT_EQ(pose.LocalArray().capacityAndFlags, 0x80000005u);
    EXPECT_FALSE(pose.FloatSlotArray().OwnsStorage());
    EXPECT_EQ(pose.FloatSlotArray().Capacity(), 3);
    EXPECT_EQ(pose.FloatSlots()[2], 0.5f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pose.BoneFlags(i), kModelDirty);
}

// The truth a pose must agree with: local transforms, and model transforms composed from them.
struct Truth {
    const Skeleton& skeleton;
    std::vector<QsTransform> local;
    std::vector<QsTransform> Model() const
    {
        std::vector<QsTransform> model(local.size());
        for (size_t i = 0; i < local.size(); ++i) {
            int p = skeleton.Parent(static_cast<int32_t>(i));
            model[i] = p < 0 ? local[i] : QsTransform::Mul(model[p], local[i]);
        }
        return model;
    }
    void SetModels(const std::vector<QsTransform>& model)
    {
        for (size_t i = 0; i < local.size(); ++i) {
            int p = skeleton.Parent(static_cast<int32_t>(i));
            local[i] = p < 0 ? model[i] : QsTransform::MulInverse(model[p], model[i]);
            local[i].rotation = local[i].rotation.Normalized();  // keep the truth from drifting
        }
    }
};

bool IsDescendant(const Skeleton& skeleton, int bone, int of)
{
    for (int at = skeleton.Parent(bone); at >= 0; at = skeleton.Parent(at)) {
        if (at == of)
            return true;
    }
    return false;
}

TEST(PoseTest, EveryWriteAgreesWithComposedLocalsAfterSync)
{
    std::mt19937 rng(42);
    Skeleton skeleton = RandomSkeleton(rng, 40);
    Pose pose(skeleton);
    Truth truth{skeleton, std::vector<QsTransform>(skeleton.ReferencePose(), skeleton.ReferencePose() + 40)};
    std::uniform_int_distribution<int> boneOf(0, 39);
    std::uniform_int_distribution<int> opOf(0, 7);
    for (int step = 0; step < 400; ++step) {
        int b = boneOf(rng);
        QsTransform value = RandomTransform(rng);
        std::vector<uint32_t> before(40);
        for (int i = 0; i < 40; ++i)
            before[i] = pose.BoneFlags(i);
        switch (opOf(rng)) {
        case 0: {
            pose.AccessBoneLocalSpace(b) = value;
            truth.local[b] = value;
            EXPECT_EQ(pose.BoneFlags(b), kModelDirty);
            for (int i = 0; i < 40; ++i) {
                if (IsDescendant(skeleton, i, b)) {
                    EXPECT_EQ(pose.BoneFlags(i), kModelDirty) << i;
                } else if (i != b) {
                    EXPECT_EQ(pose.BoneFlags(i) & kModelDirty, before[i] & kModelDirty) << i;
                }
            }
            break;
        }
        case 1: {
            std::vector<QsTransform> model = truth.Model();
            pose.AccessBoneModelSpace(b, Propagate::Children) = value;
            model[b] = value;
            int p = skeleton.Parent(b);
            truth.local[b] = p < 0 ? value : QsTransform::MulInverse(model[p], value);
            EXPECT_EQ(pose.BoneFlags(b), kLocalDirty);
            break;
        }
        case 2: {
            std::vector<QsTransform> model = truth.Model();
            pose.AccessBoneModelSpace(b, Propagate::KeepChildren) = value;
            model[b] = value;
            truth.SetModels(model);
            break;
        }
        case 3: {
            QsTransform* local = pose.AccessLocalSpace();
            local[b] = value;
            truth.local[b] = value;
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(pose.BoneFlags(i), kModelDirty);
            break;
        }
        case 4: {
            std::vector<QsTransform> model = truth.Model();
            QsTransform* written = pose.AccessModelSpace();
            written[b] = value;
            model[b] = value;
            truth.SetModels(model);
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(pose.BoneFlags(i), kLocalDirty);
            break;
        }
        case 5:
            pose.SyncLocalSpace();
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(pose.BoneFlags(i) & kLocalDirty, 0u);
            break;
        case 6:
            pose.SyncModelSpace();
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(pose.BoneFlags(i) & kModelDirty, 0u);
            break;
        default: {
            const QsTransform& model = pose.BoneModelSpace(b);
            EXPECT_LT(Distance(model, truth.Model()[b]), 1e-3f) << "step " << step;
            EXPECT_EQ(pose.BoneFlags(b) & kModelDirty, 0u);
            break;
        }
        }
        ASSERT_TRUE(pose.IsConsistent(1e-4f)) << "step " << step;
        if (HasFailure())
            return;
    }
    std::vector<QsTransform> model = truth.Model();
    const QsTransform* synced = pose.SyncedModelSpace();
    const QsTransform* local = pose.SyncedLocalSpace();
    for (int i = 0; i < 40; ++i) {
        EXPECT_LT(Distance(synced[i], model[i]), 1e-3f) << i;
        EXPECT_LT(Distance(local[i], truth.local[i]), 1e-3f) << i;
        EXPECT_EQ(pose.BoneFlags(i), 0u);
    }
}

TEST(PoseTest, AChildWithAnOutdatedLocalKeepsItsPlacementUnderItsParentsOldModel)
{
    Skeleton skeleton = ChainSkeleton(3, 1.0f);
    Pose pose(skeleton);
    pose.SyncModelSpace();
    // Move the child in model space without touching its children: its local goes out of date.
    pose.AccessBoneModelSpace(1, Propagate::KeepChildren).translation = {1, 1, 0};
    EXPECT_EQ(pose.BoneFlags(1), kLocalDirty);
    pose.AccessBoneLocalSpace(0).translation = {0, 0, 5};
    // Bone 1 kept its local of (1, 1, 0) relative to the root's old placement.
    EXPECT_NEAR(pose.BoneModelSpace(1).translation.y, 1.0f, 1e-6f);
    EXPECT_NEAR(pose.BoneModelSpace(1).translation.z, 5.0f, 1e-6f);
    EXPECT_NEAR(pose.BoneModelSpace(2).translation.x, 2.0f, 1e-6f);
}

TEST(PoseTest, ChainsDeeperThanTheWalkBufferStillResolve)
{
    Skeleton skeleton = ChainSkeleton(150, 0.5f);
    Pose pose(skeleton);
    EXPECT_NEAR(pose.BoneModelSpace(149).translation.x, 74.5f, 1e-3f);
    pose.AccessBoneLocalSpace(10).rotation = Quat::FromAxisAngle({0, 0, 1}, 1.5707963f);
    EXPECT_NEAR(pose.BoneModelSpace(149).translation.y, 69.5f, 1e-3f);
    EXPECT_NEAR(pose.BoneModelSpace(149).translation.x, 5.0f, 1e-3f);
    EXPECT_TRUE(pose.IsConsistent(1e-4f));
}

TEST(PoseTest, NaNIsCarriedNotRepaired)
{
    Skeleton skeleton = ChainSkeleton(3, 1.0f);
    Pose pose(skeleton);
    pose.AccessBoneLocalSpace(1).translation.x = std::numeric_limits<float>::quiet_NaN();
    const QsTransform* model = pose.SyncedModelSpace();
    EXPECT_TRUE(std::isnan(model[1].translation.x));
    EXPECT_TRUE(std::isnan(model[2].translation.x));
    EXPECT_EQ(model[0].translation.x, 0.0f);
}

TEST(PoseTest, CopiesOwnTheirBlockAndCopyBackIntoTheOriginalStorage)
{
    std::mt19937 rng(8);
    Skeleton skeleton = RandomSkeleton(rng, 6, 2);
    Pose pose(skeleton);
    Pose copy(pose);
    EXPECT_NE(copy.LocalArray().data, pose.LocalArray().data);
    copy.AccessBoneLocalSpace(3).translation = {7, 7, 7};
    copy.FloatSlots()[1] = 9.0f;
    const QsTransform* storage = pose.LocalArray().data;
    pose.CopyFrom(copy);
    EXPECT_EQ(pose.LocalArray().data, storage);
    EXPECT_EQ(pose.BoneLocalSpace(3).translation.x, 7.0f);
    EXPECT_EQ(pose.FloatSlots()[1], 9.0f);
}

}  // namespace
}  // namespace kit
