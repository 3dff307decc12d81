#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/model/ModelSetCollisionGroupNode.h"
#include "entity/model/ModelSetModelPartNode.h"
#include "entity/model/ModelSetRenderModelNode.h"
#include "physics/CollisionBody.h"
#include "platform/scene/WorldPosition.h"
#include "platform/scene/tests/SceneTestFixture.h"
#include "render/ModelInstance.h"
#include "render/RenderModelComponent.h"
#include "render/RenderObject.h"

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

}  // namespace
