#include "entity/core/ModelItemComponent.h"

#include <gtest/gtest.h>

#include <memory>

#include "entity/core/Entity.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"

namespace {

class ModelItemComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_graphicsParameterManager = &graphics;
        loaded->SetLoadState(Resource::kLoadFinished);
        loaded->SetResultState(Resource::kResultLoaded);
        entity = std::make_unique<Entity>(EntityId(0x02000011u), 0x03000000u, nullptr);
        items.SetEntity(entity.get());
        items.Initialize(ComponentBuildContext{entity.get(), nullptr, nullptr});
    }
    void TearDown() override
    {
        items.Shutdown(entity.get());
        loaded->Release();
        unloaded->Release();
        g_graphicsParameterManager = nullptr;
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    ModelResource* loaded = new ModelResource();
    ModelResource* unloaded = new ModelResource();
    std::unique_ptr<Entity> entity;
    ModelItemComponent items;
};

TEST_F(ModelItemComponentTest, ItemsAreKeptInOrderUntilShutdown)
{
    SceneNode* node = reinterpret_cast<SceneNode*>(0x40);
    RenderModelComponent* first = items.AddItem(loaded, 11, nullptr);
    RenderModelComponent* second = items.AddItem(loaded, 22, node);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(items.AddItem(unloaded, 33, nullptr), nullptr);
    EXPECT_EQ(items.AddItem(nullptr, 33, nullptr), nullptr);
    ASSERT_EQ(items.GetItemCount(), 2u);
    EXPECT_EQ(items.GetItem(0)->model, first);
    EXPECT_EQ(items.GetItem(1)->key, 22u);
    EXPECT_EQ(second->GetSceneNode(), node);
    EXPECT_EQ(first->ownerId, 0x02000011u);

    items.OnRenderNodeChanged(nullptr);
    EXPECT_EQ(second->GetSceneNode(), nullptr);
    const uint32_t live = graphics.GetModelPool().GetLiveCount();
    items.Shutdown(entity.get());
    EXPECT_EQ(items.GetItemCount(), 0u);
    EXPECT_EQ(graphics.GetModelPool().GetLiveCount(), live - 2);
}

}  // namespace
