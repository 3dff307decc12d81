#include "entity/core/ModelComponent.h"
#include "platform/core/DeltaTimer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "entity/core/ComponentTypeTable.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/ModelComponentManager.h"
#include "platform/core/ResultLog.h"
#include "render/GraphicsParameterManager.h"
#include "render/ModelInstance.h"
#include "render/ModelResource.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"
#include "render/ShadowCasterGroup.h"

namespace {

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_graphicsParameterManager = &graphics;
        resource = new ModelResource();
        resource->SetLoadState(Resource::kLoadFinished);
        resource->SetResultState(Resource::kResultLoaded);
        for (uint32_t i = 0; i < 40; ++i) {
            resource->nodeNames.push_back("n_node" + std::to_string(i));
        }
    }
    void TearDown() override
    {
        for (auto& component : components) {
            component->Shutdown(component->GetEntity());
        }
        components.clear();
        resource->Release();
        g_graphicsParameterManager = nullptr;
    }
    ModelComponent* Make()
    {
        entities.push_back(std::make_unique<Entity>(EntityId(0x01000000u + entities.size()), 0x01000000u, nullptr));
        components.push_back(std::make_unique<ModelComponent>());
        ModelComponent* model = components.back().get();
        model->SetEntity(entities.back().get());
        model->SetManager(&manager);
        model->Initialize(ComponentBuildContext{entities.back().get(), nullptr, nullptr});
        return model;
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    ModelComponentManager manager{kComponentTypeTable[2]};
    ModelResource* resource = nullptr;
    std::vector<std::unique_ptr<Entity>> entities;
    std::vector<std::unique_ptr<ModelComponent>> components;
};

using ModelComponentTest = ModelFixture;

TEST_F(ModelComponentTest, NodesAreSwitchedByNameAndNodesPastTheMaskAreLeftAlone)
{
    ModelComponent* model = Make();
    RenderModelComponent* render = model->CreateModel(resource, nullptr, true);
    ASSERT_NE(render, nullptr);
    ModelInstance* instance = render->GetInstance();
    model->SetNodeVisible("n_node3", false);
    EXPECT_EQ(instance->nodeVisibility, ~(1u << 3));
    model->SetNodeVisible("n_nodeX", false);
    EXPECT_EQ(instance->nodeVisibility, ~(1u << 3)) << "a name no model has changes nothing";
    model->SetNodeVisible("n_node35", true);
    EXPECT_EQ(instance->nodeVisibility, ~(1u << 3)) << "node 35 has no bit and must not switch node 3";
    model->SetNodeVisible("n_node3", true);
    EXPECT_EQ(instance->nodeVisibility, ~0u);
    instance->nodeMaskOffset = ModelInstance::kNoNodeMask;
    model->SetNodeVisible("n_node1", false);
    EXPECT_EQ(instance->nodeVisibility, ~0u) << "an instance without a mask is left alone";
}

TEST_F(ModelComponentTest, AShadowGroupTakesAtMostSixteenObjectsAndFollowsChildren)
{
    ModelComponent* parent = Make();
    for (int i = 0; i < 17; ++i) {
        parent->CreateModel(resource, nullptr, true);
    }
    parent->SetShadowCaster(true);
    ShadowCasterGroup* group = parent->GetShadowGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 16u);
    parent->SetShadowCaster(false);
    EXPECT_EQ(parent->GetShadowGroup(), nullptr);
    ModelComponent* small = Make();
    small->CreateModel(resource, nullptr, true);
    small->SetShadowRequest(9, true);
    ModelComponent* child = Make();
    RenderModelComponent* childModel = child->CreateModel(resource, nullptr, true);
    small->AddChild(child);
    EXPECT_TRUE(small->GetShadowGroup()->Contains(childModel->GetRenderObject())) << "a child joins the group";
    small->RemoveChild(child);
    EXPECT_FALSE(small->GetShadowGroup()->Contains(childModel->GetRenderObject()));
    small->flags |= 1u << 12;
    small->SetShadowRequest(9, false);
    EXPECT_NE(small->GetShadowGroup(), nullptr) << "a forbidden group is left as it is";
    small->flags &= ~(1u << 12);
}

TEST_F(ModelComponentTest, TheOverrideTargetTakesEffectBeforeTheMainTarget)
{
    ModelComponent* model = Make();
    model->SetParameterNow(3, RenderParameterValue::Plain(0.5f), 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.5f);
    model->SetParameterNow(3, RenderParameterValue::Plain(0.9f), 0);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.9f);
    model->SetParameterNow(3, RenderParameterValue::Plain(0.2f), 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.9f) << "only the stored base changes";
    EXPECT_FLOAT_EQ(model->GetParameterTarget(0)->Get(4).value, 0.0f);
    model->SetParameterNow(4, RenderParameterValue::Plain(0.7f), 1);
    EXPECT_FLOAT_EQ(model->GetParameterTarget(0)->Get(4).value, 0.7f) << "the override target reads through";
    EXPECT_FLOAT_EQ(model->GetParameterTarget(1)->Get(3).value, 0.2f) << "the main target ignores the override";
    model->ResetOverrides();
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(3).value, 0.2f);
    model->SetParameter(25, RenderParameterValue::Plain(1.0f), 0.0f, 1, 1, false);
    model->SetParameterNow(25, RenderParameterValue::Plain(1.0f), 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(24).value, 0.0f) << "a slot above 24 is ignored";
}

TEST_F(ModelComponentTest, SlotFadesRunReplaceAndReleaseTheirSlot)
{
    ModelComponent* model = Make();
    model->SetParameter(6, RenderParameterValue::Plain(1.0f), 0.0f, 1, 1, false);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(6).value, 1.0f);
    EXPECT_FALSE(manager.IsListed(model)) << "no fade is made for a zero time";
    model->SetParameterNow(7, RenderParameterValue::Plain(0.25f), 1);
    model->SetParameter(7, RenderParameterValue::Plain(1.0f), 1.0f, 1, 0, true);
    EXPECT_TRUE(manager.IsListed(model));
    EXPECT_TRUE(model->Update(0.5f));
    EXPECT_NEAR(model->GetEffectiveValue(7).value, 0.625f, 1e-5f) << "from the current 0.25 towards 1.0";
    model->SetParameter(7, RenderParameterValue::Plain(0.0f), 2.0f, 1, 0, true);
    EXPECT_EQ(model->GetData()->fades.size(), 1u) << "the running fade is replaced";
    EXPECT_TRUE(model->Update(1.0f));
    EXPECT_FALSE(model->Update(1.0f));
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(7).value, 0.25f) << "released: the main value shows through";
}

TEST_F(ModelComponentTest, FadesAAndBAndTheirDelay)
{
    ModelComponent* model = Make();
    model->StartFade(0.0f, 1, 0.0f, 1.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(5).value, 1.0f);
    EXPECT_FALSE(manager.IsListed(model));
    model->SetSlot5Value(0.0f, 0);
    model->StartFade(2.0f, 1, 0.0f, std::numeric_limits<float>::infinity(), 1.0f, 1);
    EXPECT_FLOAT_EQ(model->GetData()->fadeB.duration, 2.0f) << "an infinite fade B is as long as fade A";
    manager.UpdateComponents(*[] { static DeltaTimer timer; timer.delta = 300000; return &timer; }());
    EXPECT_NEAR(model->GetEffectiveValue(5).value, 0.5f, 1e-5f);
    EXPECT_NEAR(model->GetEffectiveValue(12).value, 0.5f, 1e-5f);
    EXPECT_FALSE(model->Update(1.0f));
    EXPECT_FLOAT_EQ(model->GetEffectiveValue(5).value, 1.0f);
}

TEST_F(ModelComponentTest, AtMostTwoTimedLayersRunButChildrenStillGetTheRequest)
{
    ModelComponent* parent = Make();
    ModelComponent* child = Make();
    parent->AddChild(child);
    ModelComponent::TimedLayerRequest request;
    request.fadeIn = 0.5f;
    request.hold = 0.5f;
    EXPECT_TRUE(parent->AddTimedLayer(request));
    EXPECT_TRUE(parent->AddTimedLayer(request));
    EXPECT_FALSE(parent->AddTimedLayer(request));
    EXPECT_EQ(parent->GetTimedLayerCount(), 2u);
    EXPECT_EQ(child->GetTimedLayerCount(), 2u) << "the child got every request and kept two";
    EXPECT_TRUE(parent->Update(0.5f));
    EXPECT_FALSE(parent->Update(0.5f)) << "both layers end together and the step reports idle";
    EXPECT_EQ(parent->GetTimedLayerCount(), 0u);
}

TEST_F(ModelComponentTest, AComponentWithoutModelsCountsAsLoaded)
{
    ModelComponent* empty = manager.Initialize() ? static_cast<ModelComponent*>(manager.CreateComponent(0x01000100u)) : nullptr;
    ASSERT_NE(empty, nullptr);
    ModelComponent* loading = Make();
    RenderModelComponent* render = loading->CreateModel(resource, nullptr, true);
    render->loadState = 1;
    DeltaTimer timer;
    manager.MarkLoadedModels(timer);
    EXPECT_NE(empty->flags & ModelComponent::kModelsLoaded, 0u);
    EXPECT_FALSE(loading->AreModelsLoaded());
    render->loadState = RenderModelComponent::kLoadComplete;
    EXPECT_TRUE(loading->AreModelsLoaded());
    manager.Release();
}

TEST_F(ModelComponentTest, AnExhaustedDataPoolLeavesTheComponentWithoutData)
{
    manager.SetDataCapacity(manager.GetDataCount());
    ASSERT_EQ(InitializeResultLog(), 0);
    ModelComponent* model = Make();
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
    EXPECT_EQ(model->GetData(), nullptr);
    model->SetParameter(3, RenderParameterValue::Plain(1.0f), 1.0f, 1, 1, false);
    EXPECT_FALSE(model->Update(1.0f)) << "parameter operations do nothing without data";
}

}  // namespace
