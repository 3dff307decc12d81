#include "render/tests/RendererFixture.h"

#include "render/core/RenderSettings.h"

namespace renderer_testing {
namespace {

class RendererControlsTest : public RendererFixture {
protected:
    void SetUp() override
    {
        Start(1);
        ASSERT_TRUE(Initialize());
    }
    int32_t SamplerBias() const
    {
        const uint32_t field = (device->GetSamplerSetting() >> 10) & 0x3FF;
        return field >= 512 ? static_cast<int32_t>(field) - 1024 : static_cast<int32_t>(field);
    }
};

TEST_F(RendererControlsTest, TheLodBiasFollowsTheMainViewsRenderWidth)
{
    struct Case {
        uint32_t renderWidth;
        uint32_t outputWidth;
        bool jitter;
        uint32_t scale;
        uint8_t mode;
        float bias;
        int32_t field;
    };
    const Case cases[] = {
        {960, 1920, true, 50, 2, -2.0f, -64},   // half width
        {1920, 1920, true, 99, 2, -1.0f, -32},
        {960, 1920, false, 50, 2, 0.0f, 0},     // no temporal jitter
        {960, 1920, true, 100, 2, 0.0f, 0},     // full dynamic resolution
        {960, 1920, true, 50, 1, 0.0f, 0},      // the built-in pass
        {960, 1920, true, 50, 255, 0.0f, 0},
        {960, 0, true, 50, 2, 0.0f, 0},         // a zero width has no ratio
        {0, 1920, true, 50, 2, 0.0f, 0},
        {1, 1 << 20, true, 50, 2, -21.0f, -512},  // clamped to the field
    };
    for (const Case& c : cases) {
        RenderSceneInterface::MainView view;
        view.renderWidth = c.renderWidth;
        view.outputWidth = c.outputWidth;
        view.outputHeight = 1080;
        view.temporalJitter = c.jitter;
        view.dynamicScalePercent = c.scale;
        renderer->GetSceneInterface().SetMainView(0, view);
        renderer->GetRenderSettings()->antiAliasingMode = c.mode;
        renderer->UpdateLodBias();
        EXPECT_FLOAT_EQ(renderer->GetLodBias(), c.bias) << c.renderWidth << " " << c.outputWidth;
        EXPECT_EQ(SamplerBias(), c.field) << c.renderWidth << " " << c.outputWidth;
    }
    renderer->GetSceneInterface().SetMainView(RenderSceneInterface::kNoView, {});
    renderer->UpdateLodBias();
    EXPECT_EQ(renderer->GetLodBias(), 0.0f);
}

TEST_F(RendererControlsTest, ResetRequestsAreAppliedOnceAndCleared)
{
    // A word of 0 changes nothing, not even the bindings' refresh.
    renderer->Update();
    EXPECT_FALSE(renderer->GetSceneBindings().IsRefreshRequested());
    // Bit 0x40 in two updates in a row: the noise frame index is 1 after each.
    for (int update = 0; update < 2; ++update) {
        renderer->RequestReset(Renderer::kResetCamera);
        renderer->Update();
        EXPECT_EQ(renderer->GetNoiseTables().GetFrameIndex(), 1u);
        EXPECT_EQ(renderer->GetResetRequests(), 0u);
    }
    renderer->Update();
    EXPECT_EQ(renderer->GetNoiseTables().GetFrameIndex(), 2u);
    EXPECT_TRUE(renderer->GetSceneBindings().IsRefreshRequested());

    renderer->RequestReset(Renderer::kResetShadowState | Renderer::kResetCascades | Renderer::kResetSceneHistory |
                           Renderer::kResetWind);
    renderer->Update();
    EXPECT_TRUE(renderer->GetShadows().IsResetRequested());
    EXPECT_EQ(renderer->GetShadows().World(2).cascades[1].state, 1u);
    EXPECT_EQ(renderer->GetSceneBindings().GetCountdown(), 5u);
    EXPECT_TRUE(renderer->GetWindParamBuffer().IsResetRequested());
}

TEST_F(RendererControlsTest, AWorldSwitchedOffAndOnBeforeAnUpdateChangesNothing)
{
    renderer->SetRequestedWorldMask(0x7);
    renderer->SetRequestedWorldMask(0xF);
    renderer->Update();
    EXPECT_EQ(renderer->GetAppliedWorldMask(), 0xFu);
    EXPECT_EQ(renderer->GetShadows().World(3).dirty, 0u);

    renderer->SetRequestedWorldMask(0x7);
    renderer->Update();
    EXPECT_EQ(renderer->GetAppliedWorldMask(), 0x7u);
    EXPECT_EQ(renderer->GetShadows().World(3).flags & ShadowSystem::kWorldEnabled, 0u);
    EXPECT_EQ(renderer->GetEnvironment().GetWorldEnabled(3), 0u);
    renderer->SetRequestedWorldMask(0xF);
    renderer->Update();
    EXPECT_NE(renderer->GetShadows().World(3).flags & ShadowSystem::kWorldEnabled, 0u);
    EXPECT_EQ(renderer->GetShadows().World(3).cascades[0].state, 3u);
    EXPECT_EQ(renderer->GetShadows().World(3).dirty, 1u);
}

}  // namespace
}  // namespace renderer_testing
