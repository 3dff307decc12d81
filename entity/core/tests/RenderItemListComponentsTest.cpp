#include <gtest/gtest.h>

#include "entity/core/FadeComponent.h"
#include "entity/core/ModelRenderListComponent.h"
#include "entity/core/RenderNodeListComponent.h"
#include "entity/core/RopeRenderListComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "platform/scene/SceneNode.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelRenderItem.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"

namespace {

using namespace entity_test;

constexpr uint32_t kRenderItemNodePool = static_cast<uint32_t>(RenderObjectHolder::Pool::kNodeItem);
constexpr uint32_t kRenderItemRopePool = static_cast<uint32_t>(RenderObjectHolder::Pool::kRope);

class RenderItemListTest : public EntityFixture {
protected:
    void SetUp() override
    {
        EntityFixture::SetUp();
        g_graphicsParameterManager = &graphics;
        declaring.declare = {g_componentTypeIndex<ModelRenderListComponent>, g_componentTypeIndex<RenderNodeListComponent>,
                             g_componentTypeIndex<RopeRenderListComponent>, g_componentTypeIndex<FadeComponent>};
        entity = manager->CreateEntityNow(FreeRequest());
        ASSERT_NE(entity, nullptr);
        fade = entity->Get<FadeComponent>();
        ASSERT_NE(fade, nullptr);
        nodeA = SceneNodePool::Get()->CreateNode(0);
        nodeB = SceneNodePool::Get()->CreateNode(0);
    }
    void TearDown() override
    {
        if (entity != nullptr) {
            manager->DestroyEntityNow(entity);
        }
        nodeA->Release();
        nodeB->Release();
        EntityFixture::TearDown();
        g_graphicsParameterManager = nullptr;
    }

    // The world translation of a node, from its local values up to the root.
    static Vector3 WorldPlace(const SceneNode* node)
    {
        Matrix44 world;
        node->GetWorldMatrix(&world);
        return Vector3{world.m[3][0], world.m[3][1], world.m[3][2]};
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    Entity* entity = nullptr;
    FadeComponent* fade = nullptr;
    SceneNode* nodeA = nullptr;
    SceneNode* nodeB = nullptr;
};

TEST_F(RenderItemListTest, ModelItemsFadeWithTheEntityCarryTheLevelsAndAreReleasedAtShutdown)
{
    auto* models = entity->Get<ModelRenderListComponent>();
    ASSERT_NE(models, nullptr);
    ModelInstance instance;
    for (uint32_t i = 0; i < 8; ++i) {
        instance.lodThresholds[i] = 10.0f * float(i + 1);
    }

    ModelRenderItem* own = models->AddModel(&instance, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->listFlags & ModelRenderItem::kOwnNode, 0u);
    ASSERT_NE(own->GetPartNode(), nullptr);
    EXPECT_EQ(own->GetPartNode()->GetParent(), entity->GetSceneNode()) << "no node given: hung on the entity";
    EXPECT_EQ(own->GetRenderObject(), own->GetModelObject()) << "the render part shares the model's object";
    EXPECT_FLOAT_EQ(own->GetShadowPart()->lodThresholds[7], 80.0f);
    ModelRenderItem* onNode = models->AddModel(&instance, nodeA);
    ASSERT_NE(onNode, nullptr);
    EXPECT_EQ(onNode->listFlags & ModelRenderItem::kOwnNode, 0u);
    EXPECT_EQ(onNode->GetPartNode(), nodeA);
    EXPECT_EQ(fade->GetItemCount(), 2u);
    EXPECT_EQ(models->GetItems().size(), 2u);

    EXPECT_EQ(models->AddModel(nullptr, nullptr), nullptr);
    scene.SetCreationLimit(0);
    EXPECT_EQ(models->AddModel(&instance, nullptr), nullptr);
    scene.SetCreationLimit(~0u);
    EXPECT_EQ(models->GetItems().size(), 2u);

    // Only the list holds the item: keeping its object alive shows when the item goes.
    RenderObject* object = own->GetModelObject();
    object->AddRef();
    models->Shutdown(entity);
    EXPECT_EQ(fade->GetItemCount(), 0u);
    EXPECT_TRUE(models->GetItems().empty());
    EXPECT_EQ(object->Release(), 1) << "the item and its render part let the object go";
}

TEST_F(RenderItemListTest, NodeItemsWithoutANodeHangOnTheEntityAndMoveWithIt)
{
    auto* items = entity->Get<RenderNodeListComponent>();
    ASSERT_NE(items, nullptr);
    entity->SetFlags(0x1);

    RenderObjectHolder* own = items->AddItem(nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->holderFlags & RenderObjectHolder::kOnEntityNode, 0u);
    ASSERT_NE(own->GetOwnNode(), nullptr);
    EXPECT_EQ(own->GetOwnNode()->GetParent(), entity->GetSceneNode());
    EXPECT_FALSE(own->GetRenderObject()->GetRenderFlag(0)) << "the inverse of the entity's flag bit 0";
    // The entity moves by (4, 0, -2): so does the item's node.
    const Vector3 before = WorldPlace(own->GetOwnNode());
    const float* at = entity->GetSceneNode()->GetPosition();
    const float place[3] = {at[0] + 4.0f, at[1], at[2] - 2.0f};
    entity->GetSceneNode()->SetPosition(place);
    const Vector3 after = WorldPlace(own->GetOwnNode());
    EXPECT_FLOAT_EQ(after.x - before.x, 4.0f);
    EXPECT_FLOAT_EQ(after.z - before.z, -2.0f);

    RenderObjectHolder* onNode = items->AddItem(nodeA);
    ASSERT_NE(onNode, nullptr);
    EXPECT_EQ(onNode->holderFlags & RenderObjectHolder::kOnEntityNode, 0u);
    EXPECT_EQ(onNode->GetTransformNode(), nodeA);
    EXPECT_EQ(onNode->GetOwnNode(), nullptr);
    EXPECT_EQ(fade->GetItemCount(), 2u);

    graphics.SetHolderCapacity(kRenderItemNodePool, 2);
    EXPECT_EQ(items->AddItem(nullptr), nullptr) << "the item pool is exhausted";
    graphics.SetHolderCapacity(kRenderItemNodePool, 2048);
    scene.SetCreationLimit(0);
    EXPECT_EQ(items->AddItem(nullptr), nullptr) << "no renderer object";
    scene.SetCreationLimit(~0u);
    EXPECT_EQ(items->GetObjectCount(), 2u);
    EXPECT_EQ(graphics.GetHolderCount(kRenderItemNodePool), 2u);

    items->Shutdown(entity);
    EXPECT_EQ(items->GetObjectCount(), 0u);
    EXPECT_EQ(fade->GetItemCount(), 0u);
    EXPECT_EQ(graphics.GetHolderCount(kRenderItemNodePool), 0u);
}

TEST_F(RenderItemListTest, RopesSpanTheirNodesOrHangAndFailedRopesLeaveTheListUnchanged)
{
    auto* ropes = entity->Get<RopeRenderListComponent>();
    ASSERT_NE(ropes, nullptr);
    const int ropeData = 0;
    const Vector3 offsetA{0.0f, 1.0f, 0.0f};
    const Vector3 offsetB{0.0f, 0.0f, 2.0f};

    RenderObjectHolder* spanned = ropes->AddRope(&ropeData, nodeA, offsetA, nodeB, offsetB, 1.5f, 2.5f, nullptr);
    ASSERT_NE(spanned, nullptr);
    EXPECT_EQ(spanned->GetRenderObject()->GetKind(), RenderObjectHolder::kSplineRopeKind);
    EXPECT_NE(spanned->holderFlags & RenderObjectHolder::kOnEntityNode, 0u) << "no flag node";
    EXPECT_EQ(spanned->GetOwnNode()->GetParent(), nodeA);
    EXPECT_EQ(spanned->GetOwnNodeB()->GetParent(), nodeB);
    EXPECT_FLOAT_EQ(spanned->GetOwnNode()->GetPosition()[1], 1.0f);
    EXPECT_FLOAT_EQ(spanned->GetOwnNodeB()->GetPosition()[2], 2.0f);
    EXPECT_FLOAT_EQ(spanned->ropeParameters[0], RopeRenderListComponent::kRopeParameter);
    EXPECT_FLOAT_EQ(spanned->ropeParameters[1], 1.5f);
    EXPECT_FLOAT_EQ(spanned->ropeParameters[2], 2.5f);

    RenderObjectHolder* hanging = ropes->AddHangingRope(&ropeData, nodeA, offsetA, 3.0f, 4.0f, nodeA);
    ASSERT_NE(hanging, nullptr);
    EXPECT_EQ(hanging->holderFlags & RenderObjectHolder::kOnEntityNode, 0u);
    EXPECT_EQ(hanging->GetOwnNodeB(), nullptr);
    EXPECT_FLOAT_EQ(hanging->ropeParameters[0], 3.0f);
    EXPECT_FLOAT_EQ(hanging->ropeParameters[1], 0.0f);
    EXPECT_FLOAT_EQ(hanging->ropeParameters[2], 4.0f);
    EXPECT_EQ(fade->GetItemCount(), 2u);

    struct Case {
        const char* what;
        SceneNode* a;
        SceneNode* b;
        const void* data;
        uint32_t creationLimit;
    };
    const Case cases[] = {
        {"no node A", nullptr, nodeB, &ropeData, ~0u},
        {"no node B", nodeA, nullptr, &ropeData, ~0u},
        {"no rope data", nodeA, nodeB, nullptr, ~0u},
        {"the rope object cannot be made", nodeA, nodeB, &ropeData, 0},
    };
    for (const Case& c : cases) {
        scene.SetCreationLimit(c.creationLimit);
        EXPECT_EQ(ropes->AddRope(c.data, c.a, offsetA, c.b, offsetB, 1.0f, 1.0f, nullptr), nullptr) << c.what;
        EXPECT_EQ(ropes->GetObjectCount(), 2u) << c.what;
        EXPECT_EQ(graphics.GetHolderCount(kRenderItemRopePool), 2u) << c.what;
    }
    scene.SetCreationLimit(~0u);

    manager->DestroyEntityNow(entity);
    entity = nullptr;
    EXPECT_EQ(graphics.GetHolderCount(kRenderItemRopePool), 0u);
}

}  // namespace
