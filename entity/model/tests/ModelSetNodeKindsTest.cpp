#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "entity/model/ModelSetCollisionGroupNode.h"
#include "entity/model/ModelSetModelPartNode.h"
#include "entity/model/ModelSetObstacleNode.h"
#include "entity/model/ModelSetRenderModelNode.h"
#include "entity/model/ModelSetShapeNode.h"
#include "entity/model/MotionClockSystem.h"
#include "nav/NavigationObstacle.h"
#include "physics/CollisionBody.h"
#include "platform/scene/WorldPosition.h"
#include "platform/scene/tests/SceneTestFixture.h"
#include "render/ModelInstance.h"
#include "render/RenderModelComponent.h"
#include "render/RenderObject.h"
#include "render/VegetationVolume.h"
#include "render/VegetationVolumeList.h"

namespace {

// A node record of a kind: kind and id, then zeros up to the kind fields.
std::vector<uint8_t> NodeRecord(int32_t kind, int32_t id)
{
    std::vector<uint8_t> bytes(160, 0);
    std::memcpy(bytes.data(), &kind, 4);
    std::memcpy(bytes.data() + 4, &id, 4);
    return bytes;
}

// A body standing at a fixed point.
class PlacedBody final : public CollisionBody {
public:
    PlacedBody(int32_t kind, float x, float y, float z) : CollisionBody(kind) { m_position.local = Vector3{x, y, z}; }
    const WorldPosition& GetWorldPosition() const override { return m_position; }

private:
    WorldPosition m_position;
};

// A kind-2004 record with its shape block (kind, three sizes) and sub-kind block (sub-kind and
// the float at +44), at a scale.
std::vector<uint8_t> ShapeRecord(int32_t subKind, int32_t shapeKind, float a, float b, float c, float scale = 1.0f,
                                 float value = 0.0f)
{
    std::vector<uint8_t> bytes = NodeRecord(2004, 9);
    bytes.resize(320, 0);
    const auto put = [&bytes](size_t at, const void* value) { std::memcpy(bytes.data() + at, value, 4); };
    put(44, &scale);
    const int32_t shape = 160;
    const int32_t block = 224;
    put(92, &shape);
    put(96, &block);
    put(160, &shapeKind);
    put(180, &a);
    put(184, &b);
    put(188, &c);
    put(228, &subKind);
    put(268, &value);
    return bytes;
}

using ModelSetNodeKindsTest = SceneFixture;

TEST_F(ModelSetNodeKindsTest, AModelPartShowsHidesAndCollidesWithTheNode)
{
    const std::vector<uint8_t> record = NodeRecord(1003, 4);
    ModelInstance instance;
    auto* shown = new RenderObject();
    instance.renderObject = shown;
    auto* second = new RenderObject();
    CollisionBody body(1);
    {
        ModelSetModelPartNode node(record.data(), 1, &instance, second, &body);
        node.SetOffReason(false, 1);
        EXPECT_EQ(instance.flags & ModelInstance::kFlagVisible, 0u);
        EXPECT_FALSE(shown->IsVisible());
        EXPECT_FALSE(second->IsVisible());
        EXPECT_FALSE(body.IsLayerEnabled(0));
        node.SetOffReason(true, 1);
        EXPECT_TRUE(shown->IsVisible());
        EXPECT_TRUE(second->IsVisible());
        EXPECT_TRUE(body.IsLayerEnabled(0));

        ModelSetModelPartNode empty(record.data(), 1, nullptr, nullptr, nullptr);
        empty.SetOffReason(false, 0);  // holds nothing: nothing to switch
    }
    instance.renderObject = nullptr;
    shown->Release();
    second->Release();
}

TEST_F(ModelSetNodeKindsTest, ACollisionGroupSwitchesItsBodiesAndItsDistanceBodiesByHorizontalRange)
{
    const std::vector<uint8_t> record = NodeRecord(1031, 5);
    auto* object = new RenderObject();
    PlacedBody plain(1, 0.0f, 0.0f, 0.0f);
    PlacedBody far(ModelSetCollisionGroupNode::kDistanceBodyKind, 3.0f, 50.0f, 4.0f);  // 5 away in x, z
    {
        ModelSetCollisionGroupNode node(record.data(), 1, object);
        node.AddCollisionBody(&plain);
        node.AddCollisionBody(&far);
        node.SetOffReason(false, 3);
        EXPECT_FALSE(object->IsVisible());
        EXPECT_FALSE(plain.IsLayerEnabled(0));
        EXPECT_FALSE(far.IsLayerEnabled(0));
        node.SetOffReason(true, 3);
        EXPECT_TRUE(object->IsVisible());
        EXPECT_TRUE(plain.IsLayerEnabled(0));

        node.SetParameter(0.75f);
        EXPECT_FLOAT_EQ(object->GetParameter(), 0.75f);

        // The height does not count: 5 units away horizontally.
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        struct Case {
            float range;
            bool on;
        };
        for (const Case& c : {Case{5.5f, true}, Case{5.0f, false}, Case{4.0f, false}, Case{6.0f, true}}) {
            node.UpdateByDistance(origin, c.range);
            EXPECT_EQ(far.IsLayerEnabled(ModelSetCollisionGroupNode::kDistanceLayer), c.on) << "range " << c.range;
        }
        node.UpdateByDistance(origin, 0.0f);
        EXPECT_TRUE(plain.IsLayerEnabled(ModelSetCollisionGroupNode::kDistanceLayer)) << "only kind-40 bodies";
    }
    object->Release();
}

TEST_F(ModelSetNodeKindsTest, RenderModelNodesSwitchTheModelAndOnlyKind2001UsesTheHideReason)
{
    const std::vector<uint8_t> attached = NodeRecord(2001, 6);
    const std::vector<uint8_t> holder = NodeRecord(1033, 7);
    auto* model = new RenderModelComponent();
    auto* other = new RenderModelComponent();
    {
        ModelSetRenderModelNode node(attached.data(), 1, model);
        node.SetOffReason(false, 0);
        EXPECT_FALSE(model->GetVisibility());
        EXPECT_NE(model->hideReasons & (1u << ModelSetRenderModelNode::kNodeHideReason), 0u);
        node.SetOffReason(true, 0);
        EXPECT_TRUE(model->GetVisibility());
        EXPECT_EQ(model->hideReasons, 0u);

        ModelSetRenderModelNode effectHolder(holder.data(), 1, other);
        effectHolder.SetOffReason(false, 2);
        EXPECT_FALSE(other->GetVisibility());
        EXPECT_EQ(other->hideReasons, 0u);
        effectHolder.SetOffReason(true, 2);
        EXPECT_TRUE(other->GetVisibility());
    }
    model->Release();
    other->Release();
}

TEST_F(ModelSetNodeKindsTest, ABoxNodeStandsAHalfUnitBoxOnTopOfItsShape)
{
    // A box shape 2 x 1 x 4 (half extents 1, 0.5, 2): the box is (1, 0.5, 2) raised by 1.0.
    const std::vector<uint8_t> record = ShapeRecord(ModelSetShapeNode::kSubKindBox, 1, 1.0f, 0.5f, 2.0f);
    ModelSetShapeNode::Owner owner;
    owner.rotation[1] = 0.75f;
    ModelSetShapeNode node(record.data(), 1, owner);
    EXPECT_EQ(node.GetSubKind(), ModelSetShapeNode::kSubKindBox);
    EXPECT_FLOAT_EQ(node.GetBoxHalfExtents().x, 1.0f);
    EXPECT_FLOAT_EQ(node.GetBoxHalfExtents().y, 0.5f);
    EXPECT_FLOAT_EQ(node.GetBoxHalfExtents().z, 2.0f);
    EXPECT_FLOAT_EQ(node.GetBoxOffset().y, 1.0f);
    EXPECT_FLOAT_EQ(node.GetSizes().x, 2.0f);
    EXPECT_FLOAT_EQ(node.GetSizes().y, 1.0f);
    EXPECT_FLOAT_EQ(node.GetSizes().z, 4.0f);
    EXPECT_NE(node.GetYaw(), 0.0f);
    EXPECT_EQ(node.GetBox(), nullptr) << "without the entity's attached objects no box is made";

    // A capsule at scale 2 (radius 1, half height 1): 4 wide, 8 high; raised by 4.5.
    const std::vector<uint8_t> capsule = ShapeRecord(ModelSetShapeNode::kSubKindBox, 3, 1.0f, 1.0f, 0.0f, 2.0f);
    ModelSetShapeNode tall(capsule.data(), 1, owner);
    EXPECT_FLOAT_EQ(tall.GetBoxHalfExtents().x, 2.0f);
    EXPECT_FLOAT_EQ(tall.GetBoxOffset().y, 4.5f);

    const std::vector<uint8_t> unknown = ShapeRecord(ModelSetShapeNode::kSubKindBox, 9, 1.0f, 1.0f, 1.0f);
    ModelSetShapeNode none(unknown.data(), 1, owner);
    EXPECT_FLOAT_EQ(none.GetSizes().x, 0.0f) << "an unknown shape kind makes no box";
}

TEST_F(ModelSetNodeKindsTest, ADistanceBodyNodeHandsTheOwnersBodyToTheMotionClockWhileItExists)
{
    const std::vector<uint8_t> record = ShapeRecord(ModelSetShapeNode::kSubKindDistanceBody, 1, 1.0f, 1.0f, 1.0f);
    CollisionBody body(1);
    ModelSetShapeNode::Owner owner;
    owner.body = &body;
    {
        ModelSetShapeNode orphan(record.data(), 1, owner);
        EXPECT_FALSE(body.IsLayerEnabled(0));
        EXPECT_EQ(orphan.GetDistanceBody(), nullptr) << "no motion clock: not registered";
    }
    MotionClockSystem system;
    g_motionClockSystem = &system;
    {
        ModelSetShapeNode node(record.data(), 1, owner);
        ASSERT_EQ(system.GetDistanceBodies().size(), 1u);
        EXPECT_EQ(system.GetDistanceBodies()[0], &body);
    }
    EXPECT_TRUE(system.GetDistanceBodies().empty()) << "unregistered with the node";
    g_motionClockSystem = nullptr;
}

TEST_F(ModelSetNodeKindsTest, AVegetationNodeListsItsVolumeWhileItExists)
{
    const std::vector<uint8_t> record =
        ShapeRecord(ModelSetShapeNode::kSubKindVegetation, 1, 2.0f, 1.0f, 3.0f, 5.0f, 0.6f);
    ModelSetShapeNode::Owner owner;
    owner.entitySubKind = 2;
    const uint32_t before = VegetationVolumeList::GetCount(2);
    {
        ModelSetShapeNode node(record.data(), 1, owner);
        VegetationVolume* volume = node.GetVolume();
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->GetSubKind(), 2);
        EXPECT_FLOAT_EQ(volume->value, 0.6f);
        EXPECT_FLOAT_EQ(volume->GetMax().x, 2.0f) << "bounds at scale 1, not the record's";
        EXPECT_FLOAT_EQ(volume->GetMin().z, -3.0f);
        ASSERT_NE(volume->GetNode(), nullptr);
        EXPECT_EQ(volume->GetNode()->GetParent(), node.GetSceneNode());
        EXPECT_EQ(VegetationVolumeList::GetCount(2), before + 1);
    }
    EXPECT_EQ(VegetationVolumeList::GetCount(2), before);

    owner.entitySubKind = 4;
    ModelSetShapeNode outside(record.data(), 1, owner);
    EXPECT_EQ(outside.GetVolume(), nullptr) << "sub-kinds 0 to 3 only";
}

TEST(VegetationVolumeListTest, AFullListLeavesAVolumeOutAndRemovalMovesTheLastIntoTheGap)
{
    std::vector<VegetationVolume*> volumes;
    for (uint32_t i = 0; i <= VegetationVolumeList::kMaxVolumes; ++i) {
        volumes.push_back(VegetationVolume::Create(3));
        EXPECT_TRUE(VegetationVolumeList::Add(volumes.back()));
    }
    EXPECT_EQ(VegetationVolumeList::GetCount(3), VegetationVolumeList::kMaxVolumes);
    EXPECT_EQ(volumes.back()->listIndex, VegetationVolume::kUnlisted);
    EXPECT_FLOAT_EQ(volumes[0]->value, VegetationVolume::kDefaultValue);

    VegetationVolumeList::Remove(volumes[1]);
    EXPECT_EQ(volumes[1]->listIndex, VegetationVolume::kUnlisted);
    EXPECT_EQ(VegetationVolumeList::GetVolume(3, 1), volumes[VegetationVolumeList::kMaxVolumes - 1]);
    EXPECT_EQ(volumes[VegetationVolumeList::kMaxVolumes - 1]->listIndex, 1);
    VegetationVolumeList::Remove(volumes.back());  // unlisted: nothing happens
    EXPECT_EQ(VegetationVolumeList::GetCount(3), VegetationVolumeList::kMaxVolumes - 1);

    // Bounds change only beyond the tolerance.
    VegetationVolume* volume = volumes[0];
    volume->SetBounds(Vector3{-1.0f, -1.0f, -1.0f}, Vector3{1.0f, 1.0f, 1.0f});
    volume->SetBounds(Vector3{-1.0f, -1.0f, -1.0f}, Vector3{1.0f, 1.0f, 1.0f + 1e-7f});
    EXPECT_EQ(volume->GetBoundsChanges(), 1u);
    volume->SetBounds(Vector3{-1.0f, -1.0f, -1.0f}, Vector3{1.0f, 1.0f, 1.001f});
    EXPECT_EQ(volume->GetBoundsChanges(), 2u);

    for (VegetationVolume* each : volumes) {
        VegetationVolumeList::Remove(each);
        each->Release();
    }
    EXPECT_EQ(VegetationVolumeList::GetCount(3), 0u);
}

TEST_F(ModelSetNodeKindsTest, AnObstacleNodeIsDisabledOffAndMovedToTheNodeOnTheNextUpdate)
{
    const std::vector<uint8_t> record = NodeRecord(2007, 8);
    NavigationObstacle obstacle{NavObstacleDescription{}};
    for (uint32_t bit = 0; bit < NavigationObstacle::kFlagCount; ++bit) {
        obstacle.SetFlag(bit, true);
    }
    ModelSetObstacleNode node(record.data(), 1, &obstacle);
    Place(node.GetSceneNode(), 4.0f, 0.0f, -2.0f, 0.0f, 1.0f, 0.0f);

    node.SetOffReason(false, 0);
    EXPECT_FALSE(obstacle.GetFlag(ModelSetObstacleNode::kNodeEnableBit));
    node.Update();
    EXPECT_EQ(obstacle.GetChanges(), 0u) << "off: no refresh";

    node.SetOffReason(true, 0);
    EXPECT_FALSE(obstacle.GetFlag(ModelSetObstacleNode::kNodeEnableBit)) << "restored by the update";
    node.Update();
    EXPECT_TRUE(obstacle.GetFlag(ModelSetObstacleNode::kNodeEnableBit));
    EXPECT_EQ(obstacle.GetChanges(), NavigationObstacle::kChangedPlacement);
    EXPECT_FLOAT_EQ(obstacle.GetDescription().placement.local.x, 4.0f);
    EXPECT_FLOAT_EQ(obstacle.GetDescription().placement.local.z, -2.0f);
    EXPECT_NEAR(obstacle.GetDescription().orientation[1], std::sin(0.5f), 1e-5f) << "a yaw of 1 as a quaternion";

    obstacle.ClearChanges();
    node.Update();
    EXPECT_EQ(obstacle.GetChanges(), 0u) << "one refresh per switch";
}

}  // namespace
