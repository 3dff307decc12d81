#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entity/character/ModelSetSkeleton.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/model/BoneAttachTable.h"
#include "entity/model/ModelSetModelNode.h"
#include "entity/model/SkeletonAnimationPlayer.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/SkeletonResource.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/tests/SceneTestFixture.h"
#include "render/BoneNameMapping.h"
#include "render/ModelInstance.h"
#include "tools/content/PhysicsFileWriter.h"

namespace {

struct BindingEntry {
    int32_t nodeId;
    const char* boneName;
    uint8_t used;
};

// A skeleton binding record: the entries' offset at +0, then the entries, then their names.
std::vector<uint8_t> BindingRecord(const std::vector<BindingEntry>& entries)
{
    const size_t first = 16;
    std::vector<uint8_t> bytes(first + entries.size() * ModelSetSkeleton::kBindingEntrySize, 0);
    const int32_t offset = static_cast<int32_t>(first);
    std::memcpy(bytes.data(), &offset, 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = first + i * ModelSetSkeleton::kBindingEntrySize;
        std::memcpy(bytes.data() + at, &entries[i].nodeId, 4);
        const auto name = static_cast<int32_t>(bytes.size() - at);
        std::memcpy(bytes.data() + at + 4, &name, 4);
        bytes[at + 8] = entries[i].used;
        const std::string text = entries[i].boneName;
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    return bytes;
}

class ModelSetSkeletonBindingTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(CharacterPhysicsManager::Create());
        shared = Load(sharedBytes);
        door = Load(doorBytes);
        // Node 10: a model node animated by the door skeleton; node 20: a node without bones.
        const int32_t kind = 1001;
        const int32_t id = 10;
        std::memcpy(modelRecord, &kind, 4);
        std::memcpy(modelRecord + 4, &id, 4);
        model = std::make_unique<ModelSetModelNode>(modelRecord, 1, attach, 4);
        auto* player = new SkeletonAnimationPlayer();
        ASSERT_TRUE(player->SetupModelSkeleton(door));
        model->SetPlayer(player);
        player->BindModelInstance(&instance);
        plain = std::make_unique<ModelSetNode>(nullptr, 1);
        nodes.AddNode(10, model.get());
        nodes.AddNode(20, plain.get());
    }
    void TearDown() override
    {
        skeleton.reset();
        model.reset();
        plain.reset();
        shared->Release();
        door->Release();
        CharacterPhysicsManager::Destroy();
        SceneFixture::TearDown();
    }
    SkeletonResource* Load(const std::vector<uint8_t>& bytes)
    {
        auto* resource = new SkeletonResource();
        resource->SetBorrowedData(bytes.data(), bytes.size());
        EXPECT_EQ(resource->OnDataLoaded(), 0);
        return resource;
    }

    // The model set's shared skeleton: three bones.
    std::vector<uint8_t> sharedBytes = WriteSkeletonFile(
        "set", {{"pivot", -1, {0.0f, 0.0f, 0.0f}}, {"arm", 0, {0.0f, 2.0f, 0.0f}}, {"free", 0, {1.0f, 0.0f, 0.0f}}});
    std::vector<uint8_t> doorBytes =
        WriteSkeletonFile("door", {{"frame", -1, {0.0f, 0.0f, 0.0f}}, {"leaf", 0, {1.0f, 0.0f, 0.0f}}});
    SkeletonResource* shared = nullptr;
    SkeletonResource* door = nullptr;
    BoneAttachTable::Entry attach[4];
    uint8_t modelRecord[96] = {};  // a model record without children
    ModelInstance instance;
    std::unique_ptr<ModelSetModelNode> model;
    std::unique_ptr<ModelSetNode> plain;
    ModelSetComponent nodes;
    std::unique_ptr<ModelSetSkeleton> skeleton = std::make_unique<ModelSetSkeleton>();
};

TEST_F(ModelSetSkeletonBindingTest, BonesBindByNameToModelBonesOrElseToNodes)
{
    const std::vector<uint8_t> record = BindingRecord({{10, "leaf", 1}, {20, "", 1}, {20, "", 0}});
    ASSERT_TRUE(skeleton->Bind(shared, record.data(), record.data() + record.size(), &nodes));
    ASSERT_EQ(skeleton->bindings.size(), 3u);
    EXPECT_EQ(skeleton->bindings[0].node, model.get());
    EXPECT_EQ(skeleton->bindings[0].bone, 1);
    EXPECT_TRUE(skeleton->bindings[0].byName);
    EXPECT_FLOAT_EQ(skeleton->bindings[0].boundBind.m[3][0], -1.0f) << "the door leaf's inverse bind matrix";
    EXPECT_EQ(skeleton->bindings[1].node, plain.get());
    EXPECT_FALSE(skeleton->bindings[1].byName);
    EXPECT_EQ(skeleton->bindings[2].node, nullptr) << "an unused entry leaves its bone unbound";
    EXPECT_EQ(skeleton->BeginPoseOutput(), skeleton->boneTransforms.data());

    // Bone 1 (arm) goes to the scene node of node 20 as its data times the transform.
    Matrix44 lift = Matrix44::Identity();
    lift.m[3][2] = 3.0f;
    skeleton->ApplyBone(1, lift);
    EXPECT_FLOAT_EQ(plain->GetSceneNode()->GetPosition()[1], 2.0f);
    EXPECT_FLOAT_EQ(plain->GetSceneNode()->GetPosition()[2], 3.0f);
    // Bone 0 goes by name to the model node's leaf: its pose sample is written.
    skeleton->ApplyBone(0, lift);
    const BoneNameMapping* mapping = model->GetPlayer()->GetBoneNameMapping();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->samplesWritten, 1u);
    EXPECT_FLOAT_EQ(mapping->GetEntries()[1].rows[3][0], -1.0f);
    EXPECT_FLOAT_EQ(mapping->GetEntries()[1].rows[3][2], 3.0f);
    skeleton->ApplyBone(2, lift);  // unbound: nothing
    skeleton->ApplyBone(7, lift);
    EXPECT_EQ(mapping->samplesWritten, 1u);

    skeleton->SetBoundBonesFlag(true);
    EXPECT_NE(model->GetPlayer()->flags & SkeletonAnimationPlayer::kBoundBones, 0u);
    skeleton->SetBoundBonesFlag(false);
    EXPECT_EQ(model->GetPlayer()->flags & SkeletonAnimationPlayer::kBoundBones, 0u);
}

TEST_F(ModelSetSkeletonBindingTest, EntriesPastTheModelSetsBytesAreNotRead)
{
    // One entry for three bones: the bytes after it belong to something else.
    std::vector<uint8_t> record = BindingRecord({{20, "", 1}});
    const size_t end = record.size();
    record.resize(end + 2 * ModelSetSkeleton::kBindingEntrySize, 0xAB);
    ASSERT_TRUE(skeleton->Bind(shared, record.data(), record.data() + end, &nodes));
    EXPECT_EQ(skeleton->bindings[0].node, plain.get());
    EXPECT_EQ(skeleton->bindings[1].node, nullptr);
    EXPECT_EQ(skeleton->bindings[2].node, nullptr);

    ModelSetSkeleton unbound;
    EXPECT_FALSE(unbound.Bind(nullptr, record.data(), record.data() + end, &nodes));
    EXPECT_TRUE(unbound.bindings.empty());
}

TEST_F(ModelSetSkeletonBindingTest, EntriesPastTheEndAreNotReadEvenWhenTheyLookValid)
{
    // Three well-formed entries naming node 20, but the model set ends after the first: the
    // bytes beyond are another file's that happen to look like entries.
    const std::vector<uint8_t> record = BindingRecord({{20, "", 1}, {20, "", 1}, {20, "", 1}});
    const uint8_t* end = record.data() + 16 + ModelSetSkeleton::kBindingEntrySize;
    ASSERT_TRUE(skeleton->Bind(shared, record.data(), end, &nodes));
    EXPECT_EQ(skeleton->bindings[0].node, plain.get());
    EXPECT_EQ(skeleton->bindings[1].node, nullptr);
    EXPECT_EQ(skeleton->bindings[2].node, nullptr);
}

}  // namespace
