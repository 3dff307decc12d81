#include "entity/core/AttachedRenderModelComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "entity/core/Entity.h"
#include "platform/core/ResultLog.h"
#include "render/GraphicsParameterManager.h"
#include "render/RenderModelComponent.h"
#include "render/RenderScene.h"

namespace {

class AttachedFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_graphicsParameterManager = &graphics;
        entity = std::make_unique<Entity>(EntityId(0x01000001u), 0x01000000u, nullptr);
        attached.SetEntity(entity.get());
        attached.Initialize(ComponentBuildContext{entity.get(), nullptr, nullptr});
    }
    void TearDown() override
    {
        attached.Shutdown(entity.get());
        g_graphicsParameterManager = nullptr;
    }

    RenderScene scene;
    GraphicsParameterManager graphics;
    std::unique_ptr<Entity> entity;
    AttachedRenderModelComponent attached;
};

using AttachedRenderModelTest = AttachedFixture;

TEST_F(AttachedRenderModelTest, TheFlickerOffsetWrapsAndRunawayOffsetsStartAgain)
{
    EXPECT_FLOAT_EQ(AttachedRenderModelComponent::AdvanceFlickerOffset(0.0f, 1.0f, 700.0f), 188.0f);
    EXPECT_FLOAT_EQ(AttachedRenderModelComponent::AdvanceFlickerOffset(100.0f, 0.5f, 4.0f), 102.0f);
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ(AttachedRenderModelComponent::AdvanceFlickerOffset(infinity, 0.1f, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ(AttachedRenderModelComponent::AdvanceFlickerOffset(1.0f, 1.0f, infinity), 0.0f);
    EXPECT_FLOAT_EQ(AttachedRenderModelComponent::AdvanceFlickerOffset(std::nanf(""), 1.0f, 1.0f), 0.0f);
}

TEST_F(AttachedRenderModelTest, ModelsAreMadeWithTheLightDefaultsAndFlicker)
{
    AttachedRenderModel* model = attached.CreateModel(2, 0, true, nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->flickerAmplitude, 0.4f);
    EXPECT_FLOAT_EQ(model->flickerRate, 4.0f);
    EXPECT_FLOAT_EQ(model->intensity, 1000.0f);
    EXPECT_EQ(model->colour, 0xffffffffu);
    AttachedRenderModel::MaterialParameters parameters;
    model->materialParameters = &parameters;
    model->animated = true;
    model->flickerOffset = 699.0f;
    attached.AdvanceFlicker(0.25f);
    EXPECT_FLOAT_EQ(model->flickerOffset, 188.0f);
    attached.Update();
    EXPECT_EQ(parameters.writes, 1u);
    EXPECT_LE(parameters.brightness, 1.0f);
    EXPECT_GE(parameters.brightness, 0.6f);
    model->animated = false;
    model->offsetChanged = true;
    attached.Update();
    EXPECT_FLOAT_EQ(parameters.brightness, 1.0f) << "a model that is not animated gets 1.0";
    model->materialParameters = nullptr;
}

TEST_F(AttachedRenderModelTest, LookupsAndDestructionTouchOnlyTheFirstMatch)
{
    AttachedRenderModel* first = attached.CreateModel(2, 0, false, nullptr);
    AttachedRenderModel* second = attached.CreateModel(2, 0, false, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->transformDirty) << "a hidden model waits for its transform";
    first->id = 9;
    second->id = 9;
    EXPECT_EQ(attached.FindModelById(9), first);
    EXPECT_EQ(attached.FindModelById(3), nullptr);
    attached.BindToLocator(first, 1011);
    attached.BindToLocator(first, 1035);
    attached.DestroyModel(first);
    EXPECT_EQ(attached.GetBindingCount(), 1u) << "only the first binding of the model goes";
    EXPECT_EQ(attached.FindModelById(9), second);
}

TEST_F(AttachedRenderModelTest, AnExhaustedPoolGivesNull)
{
    graphics.GetAttachedModelPool().SetCapacity(0);
    ASSERT_EQ(InitializeResultLog(), 0);
    EXPECT_EQ(attached.CreateModel(2, 0, true, nullptr), nullptr);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
}

}  // namespace
