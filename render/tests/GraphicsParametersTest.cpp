#include "render/GraphicsParameters.h"

#include <gtest/gtest.h>

#include "platform/core/Vector3.h"
#include "render/GraphicsParameterManager.h"
#include "render/Renderer.h"

namespace {

struct CurrentViewFixture : ::testing::Test {
    void SetUp() override
    {
        renderer = Renderer::Create();
        ASSERT_NE(renderer, nullptr);
        g_graphicsParameterManager = &manager;
    }
    void TearDown() override
    {
        g_graphicsParameterManager = nullptr;
        Renderer::Destroy();
    }
    Renderer* renderer = nullptr;
    GraphicsParameterManager manager;
};

}  // namespace

TEST_F(CurrentViewFixture, TheValueGoesToTheSlotOfTheCurrentViewsEntry)
{
    EXPECT_EQ(manager.AddViewParameters(30), 0);
    EXPECT_EQ(manager.AddViewParameters(31), 1);
    EXPECT_EQ(manager.AddViewParameters(30), 0) << "a view added again keeps its entry";
    manager.SetCurrentViewId(31);
    GraphicsParameters::SetCurrentViewValue(0.75f);
    EXPECT_FLOAT_EQ(renderer->GetViewParameter(125), 0.75f);
    EXPECT_FLOAT_EQ(renderer->GetViewParameter(124), 0.0f);

    manager.SetCurrentViewId(32);  // no entry
    GraphicsParameters::SetCurrentViewValue(0.5f);
    EXPECT_FLOAT_EQ(renderer->GetViewParameter(124), 0.0f);
    EXPECT_FLOAT_EQ(renderer->GetViewParameter(125), 0.75f);
    EXPECT_FLOAT_EQ(renderer->GetViewParameter(126), 0.0f);
}

TEST_F(CurrentViewFixture, NothingIsWrittenWithoutARendererOrAManager)
{
    manager.AddViewParameters(5);
    manager.SetCurrentViewId(5);
    g_graphicsParameterManager = nullptr;
    GraphicsParameters::SetCurrentViewValue(1.0f);
    EXPECT_FLOAT_EQ(renderer->GetViewParameter(124), 0.0f);
    g_graphicsParameterManager = &manager;
    Renderer::Destroy();
    GraphicsParameters::SetCurrentViewValue(1.0f);  // no renderer: nothing, no crash
    renderer = Renderer::Create();
    EXPECT_FLOAT_EQ(renderer->GetViewParameter(124), 0.0f);
}

TEST(GraphicsParameterManagerTest, AFullViewTableRefusesANewView)
{
    GraphicsParameterManager manager;
    for (uint32_t i = 0; i < GraphicsParameterManager::kViewEntries; ++i) {
        EXPECT_EQ(manager.AddViewParameters(100 + i), static_cast<int32_t>(i));
    }
    EXPECT_EQ(manager.AddViewParameters(999), -1);
    EXPECT_EQ(manager.FindViewEntry(999), -1);
}

TEST(GraphicsParameterManagerTest, LightingSamplesComeFromTheWorldsRecord)
{
    GraphicsParameterManager manager;
    const float evening[4] = {0.8f, 0.5f, 0.3f, 1.0f};
    manager.SetWorldLighting(3, evening);
    float sample[4] = {};
    EXPECT_EQ(manager.SampleLighting(3, Vector3{1.0f, 2.0f, 3.0f}, nullptr, sample), 4u);
    EXPECT_FLOAT_EQ(sample[0], 0.8f);
    EXPECT_FLOAT_EQ(sample[2], 0.3f);
    EXPECT_EQ(manager.SampleLighting(0, Vector3{}, nullptr, sample), 1u);
    EXPECT_FLOAT_EQ(sample[0], 1.0f) << "a world without lighting set samples white";
    EXPECT_EQ(manager.SampleLighting(GraphicsParameterManager::kLightingWorlds, Vector3{}, nullptr, sample), 0u);
    EXPECT_FLOAT_EQ(sample[1], 1.0f);
}
