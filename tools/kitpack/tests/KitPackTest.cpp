#include "tools/kitpack/DemoKit.h"
#include "tools/kitpack/KitPack.h"

#include "host/kit/kit_container.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kitpack {
namespace {

const char* const kSkeletonJson = R"({
  version: 1,
  objects_type: ["Skeleton", "AnimationBinding", "CompoundShape"],
  objects: [
    { name: "stick", bone_names: ["root", "tip"], parents: [-1, 0],
      reference_pose: [
        { translation: [0, 0, 0, 0], rotation: [0, 0, 0, 1], scale: [1, 1, 1, 0] },
        { translation: [0, 1, 0, 0], rotation: [0, 0, 0, 1], scale: [1, 1, 1, 0] } ] },
    { skeleton_name: "stick", track_to_bone: [0, 1], blend_hint: 1 },
    { children: [ { shape_type: "Box", shape: { half_extents: { x: 1, y: 2, z: 3 } },
                    transform: { translation: [0, 0, 0, 0], rotation: [0, 0, 0, 1], scale: [1, 1, 1, 0] },
                    user_data: 12 } ] }
  ]
})";

TEST(KitPackTest, JsonBecomesALoadableContainer)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(PackJson(kSkeletonJson, &bytes, &error)) << error;
    kit::Container container;
    ASSERT_EQ(container.Load(bytes.data(), bytes.size()), kit::ContainerResult::Ok);
    kit::Skeleton skeleton = container.First<kit::SkeletonDef>().Get();
    EXPECT_STREQ(skeleton.BoneName(1), "tip");
    EXPECT_EQ(skeleton.ReferencePose()[1].translation.y, 1.0f);
    EXPECT_EQ(container.First<kit::BindingDef>().Get().blendHint, kit::BlendHint::Additive);
    kit::CompoundChild child = container.First<kit::CompoundShapeDef>().Child(0);
    EXPECT_EQ(child.shape.kind, kit::ShapeKind::Box);
    EXPECT_EQ(child.shape.halfExtents.z, 3.0f);
    EXPECT_EQ(child.FilterSlot(), 12u);
}

TEST(KitPackTest, BadJsonAndBadContentAreRefusedWithAReason)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(PackJson("{ version: 1, objects_type: [\"Skeleton\"], objects: [ { parents: ", &bytes, &error));
    EXPECT_EQ(error.rfind("json:", 0), 0u) << error;
    // Parses, but a parent after its child does not load.
    EXPECT_FALSE(PackJson(R"({ version: 1, objects_type: ["Skeleton"],
        objects: [ { bone_names: ["a", "b"], parents: [1, -1],
                     reference_pose: [ { translation: [0,0,0,0], rotation: [0,0,0,1], scale: [1,1,1,0] },
                                       { translation: [0,0,0,0], rotation: [0,0,0,1], scale: [1,1,1,0] } ] } ] })",
                          &bytes, &error));
    EXPECT_EQ(error, "container: bad object");
    EXPECT_FALSE(PackJson("{ objects_type: [], objects: [] }", &bytes, &error));
    EXPECT_EQ(error, "container: bad version");
    EXPECT_TRUE(bytes.empty());
}

TEST(DemoKitTest, HumanoidWithRagdollMappersAnimationsOfEveryKindAndCompounds)
{
    std::vector<DemoFile> files = MakeDemoKit();
    ASSERT_EQ(files.size(), 8u);
    kit::Container container;

    ASSERT_EQ(files[0].name, "humanoid.skl");
    ASSERT_EQ(container.Load(files[0].bytes.data(), files[0].bytes.size()), kit::ContainerResult::Ok);
    kit::Skeleton humanoid = container.First<kit::SkeletonDef>().Get();
    EXPECT_EQ(humanoid.BoneCount(), 60);
    EXPECT_TRUE(humanoid.IsValid());
    kit::RagdollData ragdoll = container.First<kit::RagdollDef>().Get();
    EXPECT_EQ(ragdoll.bodies.size(), 13u);
    EXPECT_EQ(ragdoll.joints.size(), 12u);
    for (const kit::RagdollBodyData& body : ragdoll.bodies) {
        EXPECT_EQ(body.shape.kind, kit::ShapeKind::Capsule);
        EXPECT_GT(body.mass, 0.0f);
    }
    kit::MapperDef toRagdoll = container.First<kit::MapperDef>();
    kit::MapperDef fromRagdoll = container.Next(toRagdoll);
    ASSERT_TRUE(fromRagdoll);
    kit::Skeleton ragdollSkeleton = container.Next(container.First<kit::SkeletonDef>()).Get();
    EXPECT_EQ(ragdollSkeleton.BoneCount(), 13);

    // The reference pose maps onto the ragdoll's reference pose and back.
    kit::Pose humanoidPose(humanoid);
    kit::Pose ragdollPose(ragdollSkeleton);
    toRagdoll.Get().MapModel(humanoidPose.SyncedModelSpace(), humanoid.BoneCount(), ragdollPose);
    kit::Pose reference(ragdollSkeleton);
    for (int32_t i = 0; i < ragdollSkeleton.BoneCount(); ++i)
        EXPECT_LT((ragdollPose.BoneModelSpace(i).translation - reference.BoneModelSpace(i).translation).Length3(), 1e-5f);

    std::vector<kit::AnimationKind> kinds;
    for (size_t i = 1; i <= 4; ++i) {
        ASSERT_EQ(files[i].name.substr(files[i].name.size() - 5), ".anmb");
        ASSERT_EQ(container.Load(files[i].bytes.data(), files[i].bytes.size()), kit::ContainerResult::Ok);
        kit::AnimationBinding binding = container.First<kit::BindingDef>().Get();
        EXPECT_EQ(binding.skeletonName, "humanoid");
        kit::Animation animation;
        ASSERT_TRUE(container.First<kit::AnimationDef>().Get(&animation));
        EXPECT_EQ(animation.TrackCount(), 60);
        kinds.push_back(animation.Kind());
        ASSERT_TRUE(animation.Prepare(humanoid, 1, &binding));
        binding.animation = &animation;
        kit::Pose pose(humanoid);
        EXPECT_EQ(binding.SampleInto(0.5f, pose.AccessLocalSpace(), pose.BoneCount(), nullptr, 0), 60);
        EXPECT_TRUE(std::isfinite(pose.BoneModelSpace(humanoid.FindBone("toe_l")).translation.y));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(files[i].bytes.data()) + files[i].bytes.size() - 16, 4), "ANME");
    }
    EXPECT_EQ(kinds, (std::vector<kit::AnimationKind>{kit::AnimationKind::Raw, kit::AnimationKind::SparseKeys,
                                                      kit::AnimationKind::Quantised, kit::AnimationKind::QuantisedDelta}));

    std::vector<kit::ShapeKind> shapes;
    for (size_t i = 5; i < files.size(); ++i) {
        ASSERT_EQ(container.Load(files[i].bytes.data(), files[i].bytes.size()), kit::ContainerResult::Ok);
        ASSERT_EQ(container.ObjectCount(), 1);
        for (const kit::CompoundChild& child : container.First<kit::CompoundShapeDef>().Get().children)
            shapes.push_back(child.shape.kind);
    }
    for (kit::ShapeKind kind : {kit::ShapeKind::Box, kit::ShapeKind::ConvexHull, kit::ShapeKind::Mesh})
        EXPECT_NE(std::find(shapes.begin(), shapes.end(), kind), shapes.end());
}

}  // namespace
}  // namespace kitpack
