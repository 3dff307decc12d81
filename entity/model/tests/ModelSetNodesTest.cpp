#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "entity/model/BoneAttachTable.h"
#include "entity/model/ModelSetBodyNode.h"
#include "entity/model/ModelSetModelNode.h"
#include "entity/model/ModelSetRenderObjectNode.h"
#include "entity/model/ModelSetRootNode.h"
#include "entity/core/Entity.h"
#include "entity/model/SkeletonAnimationPlayer.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/CollisionBody.h"
#include "physics/ModelPhysicsObject.h"
#include "physics/SkeletonResource.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/tests/SceneTestFixture.h"
#include "render/BoneNameMapping.h"
#include "render/ModelInstance.h"
#include "render/RenderObject.h"
#include "tools/content/PhysicsFileWriter.h"

namespace {

class ModelNodeTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(CharacterPhysicsManager::Create());
        skeleton = new SkeletonResource();
        skeleton->SetBorrowedData(skeletonBytes.data(), skeletonBytes.size());
        ASSERT_EQ(skeleton->OnDataLoaded(), 0);
    }
    void TearDown() override
    {
        nodes.clear();
        skeleton->Release();
        CharacterPhysicsManager::Destroy();
        SceneFixture::TearDown();
    }

    // A model node with room for `capacity` attach points and, unless told otherwise, a player
    // bound to the test skeleton.
    ModelSetModelNode* MakeNode(uint32_t capacity, bool withPlayer = true)
    {
        storage.emplace_back(capacity);
        nodes.push_back(std::make_unique<ModelSetModelNode>(nullptr, 1, storage.back().data(), capacity));
        ModelSetModelNode* node = nodes.back().get();
        if (withPlayer) {
            auto* player = new SkeletonAnimationPlayer();
            EXPECT_TRUE(player->SetupModelSkeleton(skeleton));
            node->SetPlayer(player);
        }
        return node;
    }

    std::vector<uint8_t> skeletonBytes =
        WriteSkeletonFile("door", {{"frame", -1, {0.0f, 0.5f, 0.0f}}, {"leaf", 0, {1.0f, 0.0f, 0.0f}}});
    SkeletonResource* skeleton = nullptr;
    std::vector<std::vector<BoneAttachTable::Entry>> storage;
    std::vector<std::unique_ptr<ModelSetModelNode>> nodes;
};

TEST_F(ModelNodeTest, WithoutAPlayerOrANameChildrenHangFromTheNodeItself)
{
    ModelSetModelNode* plain = MakeNode(4, false);
    EXPECT_EQ(plain->GetAttachNode("leaf"), plain->GetSceneNode());
    SceneNode* motion = plain->EnsureMotionNode();
    EXPECT_EQ(plain->GetAttachNode("leaf"), motion);

    ModelSetModelNode* animated = MakeNode(4);
    EXPECT_EQ(animated->GetAttachNode(""), animated->GetSceneNode());
    EXPECT_EQ(animated->GetAttachNode(nullptr), animated->GetSceneNode());
    EXPECT_EQ(animated->GetAttachTable().GetCount(), 0u);
}

TEST_F(ModelNodeTest, ABoneGetsOneAttachPointAtItsTransformAndUnknownNamesShareOne)
{
    ModelSetModelNode* node = MakeNode(4);
    SceneNode* leaf = node->GetAttachNode("leaf");
    ASSERT_NE(leaf, node->GetSceneNode());
    EXPECT_EQ(leaf->GetParent(), node->GetSceneNode());
    EXPECT_NE(node->GetFlags() & ModelSetNode::kFlagRefreshPending, 0u);
    EXPECT_FLOAT_EQ(leaf->GetPosition()[0], 1.0f);
    EXPECT_FLOAT_EQ(leaf->GetPosition()[1], 0.5f);
    EXPECT_EQ(node->GetAttachNode("leaf"), leaf) << "asked twice, made once";

    SceneNode* unknown = node->GetAttachNode("handle");
    EXPECT_NE(unknown, leaf);
    EXPECT_EQ(node->GetAttachNode("knob"), unknown) << "names unknown to the skeleton share index -1";
    EXPECT_FLOAT_EQ(unknown->GetPosition()[0], 0.0f) << "no bone transform: the node's origin";
    EXPECT_EQ(node->GetAttachTable().GetCount(), 2u);

    // The refresh makes every attach point follow its bone.
    Matrix44 open = Matrix44::Identity();
    open.m[3][0] = 3.0f;
    ASSERT_TRUE(node->GetPlayer()->GetSkeletonObject()->SetBoneModelTransform(1, open, true));
    node->Update();
    EXPECT_FLOAT_EQ(leaf->GetPosition()[0], 3.0f);
}

TEST_F(ModelNodeTest, ANameBeyondAFullTableGetsTheNodesOwnAttachNode)
{
    ModelSetModelNode* node = MakeNode(1);
    SceneNode* leaf = node->GetAttachNode("leaf");
    ASSERT_NE(leaf, node->GetSceneNode());
    EXPECT_EQ(node->GetAttachNode("frame"), node->GetSceneNode());
    EXPECT_EQ(node->GetAttachNode("leaf"), leaf);
    EXPECT_EQ(node->GetAttachTable().GetCount(), 1u);

    ModelSetModelNode* none = MakeNode(0);
    EXPECT_EQ(none->GetAttachNode("leaf"), none->GetSceneNode());
}

TEST_F(ModelNodeTest, BoneTransformsFromTheModelSetSkeletonReachThePoseAndTheAttachedBones)
{
    ModelSetModelNode* node = MakeNode(2);
    ModelInstance instance;
    node->GetPlayer()->BindModelInstance(&instance);
    const float at[3] = {0.0f, 0.0f, 2.0f};
    const float none[3] = {0.0f, 0.0f, 0.0f};
    node->GetSceneNode()->SetLocalTransform(at, none, 1.0f);
    SceneNode* leaf = node->GetAttachNode("leaf");

    Matrix44 bind = Matrix44::Identity();
    bind.m[3][1] = 1.0f;
    Matrix44 m = Matrix44::Identity();
    m.m[3][0] = 5.0f;
    m.m[3][2] = 2.0f;
    node->SetBoneTransform(1, bind, m);
    // X = M x inverse(L) takes the node's own offset out: (5, 0, 0); the sample is B x X.
    const BoneNameMapping::Entry& sample = node->GetPlayer()->GetBoneNameMapping()->GetEntries()[1];
    EXPECT_FLOAT_EQ(sample.rows[3][0], 5.0f);
    EXPECT_FLOAT_EQ(sample.rows[3][1], 1.0f);
    EXPECT_FLOAT_EQ(sample.rows[3][2], 0.0f);
    node->Update();
    EXPECT_FLOAT_EQ(leaf->GetPosition()[0], 5.0f) << "a bone with an attach point goes to the skeleton";

    node->SetBoneTransform(0, bind, m);  // no attach point: the pose only
    Matrix44 frame;
    ASSERT_TRUE(node->GetPlayer()->GetSkeletonObject()->GetBoneModelTransform(0, &frame));
    EXPECT_FLOAT_EQ(frame.m[3][0], 0.0f);
}

TEST_F(ModelNodeTest, CollisionFollowsTheSwitchUnlessKeptOffAndVisibilityTheActivity)
{
    ModelSetModelNode* node = MakeNode(0, false);
    CollisionBody first(1);
    CollisionBody second(1);
    node->AddCollisionBody(&first);
    node->AddCollisionBody(&second);
    node->SetCollisionEnabled(false);
    EXPECT_FALSE(first.IsLayerEnabled(3));
    EXPECT_FALSE(second.IsLayerEnabled(3));
    node->SetCollisionEnabled(true);
    EXPECT_TRUE(second.IsLayerEnabled(3));
    node->SetFlags(ModelSetNode::kFlagCollisionOff);
    node->SetCollisionEnabled(true);
    EXPECT_FALSE(first.IsLayerEnabled(3));

    ModelInstance instance;
    auto* object = new RenderObject();
    instance.renderObject = object;
    node->SetPrimaryInstance(&instance);
    node->SetOffReason(false, 2);
    node->SetOffReason(false, 5);
    EXPECT_EQ(instance.flags & ModelInstance::kFlagVisible, 0u);
    EXPECT_FALSE(object->IsVisible());
    node->SetOffReason(true, 2);
    EXPECT_FALSE(object->IsVisible()) << "one reason still holds it off";
    node->SetOffReason(true, 5);
    EXPECT_NE(instance.flags & ModelInstance::kFlagVisible, 0u);
    EXPECT_TRUE(object->IsVisible());
    instance.renderObject = nullptr;
    object->Release();
}

TEST_F(ModelNodeTest, BodyAndRenderObjectNodesSwitchWhatTheyHold)
{
    CollisionBody body(1);
    ModelSetBodyNode bodyNode(nullptr, 1, &body);
    bodyNode.SetCollisionEnabled(false);
    EXPECT_FALSE(body.IsLayerEnabled(0));
    bodyNode.SetCollisionEnabled(true);
    EXPECT_TRUE(body.IsLayerEnabled(0));

    auto* object = new RenderObject();
    {
        ModelSetRenderObjectNode renderNode(nullptr, 1, object);
        renderNode.SetOffReason(false, 0);
        EXPECT_FALSE(object->IsVisible());
        renderNode.SetOffReason(true, 0);
        EXPECT_TRUE(object->IsVisible());
    }
    object->Release();
}

TEST_F(ModelNodeTest, TheRootNodeSwitchesItsEntitysStateBitZero)
{
    Entity entity(EntityId(0x01000007u), 0x01000000u, nullptr);
    ModelSetRootNode root(&entity);
    EXPECT_EQ(root.GetKind(), 1015);
    EXPECT_EQ(root.GetId(), 0);
    EXPECT_EQ(root.GetEntityId(), 0x01000007u);
    root.SetOffReason(false, 4);
    EXPECT_TRUE(entity.IsStateBitSet(0)) << "off: the entity is marked inactive";
    root.SetOffReason(false, 7);
    root.SetOffReason(true, 4);
    EXPECT_TRUE(entity.IsStateBitSet(0)) << "a second reason keeps it off";
    root.SetOffReason(true, 7);
    EXPECT_FALSE(entity.IsStateBitSet(0));
    EXPECT_EQ(entity.GetStateBits(), 0u) << "no other state bit is touched";

    ModelSetRootNode orphan(nullptr);
    orphan.SetOffReason(false, 0);  // without an entity nothing happens
    EXPECT_FALSE(orphan.IsActive());
}

}  // namespace
