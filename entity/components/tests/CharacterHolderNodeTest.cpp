#include <gtest/gtest.h>

#include "entity/components/CharacterComponent.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentManager.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"

namespace {

// A character whose model has the nodes "body", "holder" and "subholder" (bits 0, 1, 2).
class HolderNodeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_graphicsParameterManager = &graphics;
        resource = new ModelResource();
        resource->SetLoadState(Resource::kLoadFinished);
        resource->SetResultState(Resource::kResultLoaded);
        resource->nodeNames = {"body", "holder", "subholder"};
        model.SetEntity(&entity);
        model.SetManager(&models);
        ASSERT_TRUE(model.Initialize(ComponentBuildContext{&entity, nullptr, nullptr}));
        RenderModelComponent* render = model.CreateModel(resource, nullptr, true);
        ASSERT_NE(render, nullptr);
        instance = render->GetInstance();
        character.model = &model;
    }
    void TearDown() override
    {
        model.Shutdown(&entity);
        resource->Release();
        g_graphicsParameterManager = nullptr;
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    ModelComponentManager models{kComponentTypeTable[2]};
    Entity entity{EntityId(0x01000001u), 0x01000001u, nullptr};
    ModelComponent model;
    ModelResource* resource = nullptr;
    ModelInstance* instance = nullptr;
    CharacterComponent character;
};

}  // namespace

TEST_F(HolderNodeFixture, DirtyRequestsShowOrHideTheirNodeOnce)
{
    const uint32_t holder = 1u << 1, subholder = 1u << 2;
    ASSERT_EQ(instance->nodeVisibility, ~0u);
    // Both requests start dirty with nothing asked: the nodes stay as they are.
    character.BeginFrame(0.1f);
    EXPECT_EQ(instance->nodeVisibility, ~0u);
    EXPECT_EQ(character.holderRequests[0].dirty, 0);

    struct Case {
        uint8_t level0;
        uint8_t level1;
        bool visible;
        const char* why;
    } cases[] = {
        {2, 0, false, "level 0 alone: a value other than 1 hides"},
        {2, 1, true, "level 1 wins over level 0"},
        {1, 3, false, "level 1 of 3 hides although level 0 shows"},
        {1, 0, true, "level 0 of 1 shows"},
    };
    for (const Case& c : cases) {
        character.holderRequests[1] = {c.level0, c.level1, 1};
        character.BeginFrame(0.1f);
        EXPECT_EQ((instance->nodeVisibility & subholder) != 0, c.visible) << c.why;
        EXPECT_NE(instance->nodeVisibility & holder, 0u) << "the other request is not dirty: " << c.why;
        EXPECT_EQ(character.holderRequests[1].dirty, 0) << c.why;
    }

    // A request that is not dirty is not applied again, even if its values change.
    character.holderRequests[0] = {2, 0, 0};
    character.BeginFrame(0.1f);
    EXPECT_NE(instance->nodeVisibility & holder, 0u);
    character.holderRequests[0].dirty = 1;
    character.BeginFrame(0.1f);
    EXPECT_EQ(instance->nodeVisibility & holder, 0u);
}

TEST_F(HolderNodeFixture, WithoutAModelTheRequestsWait)
{
    character.model = nullptr;
    character.holderRequests[0] = {2, 0, 1};
    character.BeginFrame(0.1f);
    EXPECT_EQ(character.holderRequests[0].dirty, 1) << "kept for when a model is there";
}
