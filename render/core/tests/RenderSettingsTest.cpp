#include "render/core/RenderSettings.h"

#include "gpu/GpuDevice.h"
#include "gpu/Upscaler.h"
#include "render/scene/RenderSceneInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An upscaler slot with a chosen set of qualities that renders at 2/3 of the output width.
class FakeUpscaler : public Upscaler {
public:
    FakeUpscaler(uint32_t kind, uint32_t qualities) : Upscaler(kind, kCapabilityUpscaling), m_qualities(qualities) {}
    uint32_t SupportedQualityMask() const override { return m_qualities; }
    bool GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t, int32_t outputWidth, int32_t outputHeight) override
    {
        out->renderWidth = outputWidth * 2 / 3;
        out->renderHeight = outputHeight * 2 / 3;
        return true;
    }

private:
    uint32_t m_qualities;
};

class RenderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = GpuDevice::Create();
        ASSERT_NE(device, nullptr);
        // Upscalers in slots 2 and 3 (quality 2 only); mode 1 is the built-in pass.
        device->SetUpscaler(2, std::make_unique<FakeUpscaler>(2, 1u << 2));
        device->SetUpscaler(3, std::make_unique<FakeUpscaler>(3, 1u << 2));
        device->UpdateUpscalerCapabilities(1u << 1);
    }
    void TearDown() override { GpuDevice::Destroy(); }

    GpuDevice* device = nullptr;
    RenderSceneInterface scene;
    uint8_t requested = 0;
};

TEST_F(RenderSettingsTest, AnUnavailableModeBecomesNoneAndIsAppliedOnlyWhenItChanges)
{
    RenderSettings settings(&requested, &scene);
    EXPECT_EQ(settings.antiAliasingMode, 0u) << "taken from the device";
    struct Case {
        uint8_t mode;
        uint8_t stored;
    };
    // Mode 4 has no slot, 16 and above lie past the 16-bit mask, 255 is always kept.
    const Case cases[] = {{2, 2}, {4, 255}, {3, 3}, {16, 255}, {200, 255}, {254, 255}, {255, 255}, {1, 1}};
    for (const Case& c : cases) {
        settings.SetAntiAliasingMode(c.mode);
        EXPECT_EQ(settings.antiAliasingMode, c.stored) << int(c.mode);
        EXPECT_EQ(requested, c.stored) << "the post-process pass is told";
        EXPECT_EQ(device->GetUpscalerChoice().selectedKind, c.stored == 255 ? 255u : c.stored) << int(c.mode);
    }
    // 255 again: nothing is applied (the render scale set by hand stays).
    settings.SetAntiAliasingMode(255);
    settings.renderScale = 0.25f;
    settings.SetAntiAliasingMode(7);
    EXPECT_EQ(settings.antiAliasingMode, 255u);
    EXPECT_EQ(settings.renderScale, 0.25f);
}

TEST_F(RenderSettingsTest, QualitySupportFollowsTheModeAndItsPlugIn)
{
    RenderSettings settings(nullptr, &scene);
    struct Case {
        uint32_t mode;
        uint8_t quality;
        bool supported;
    };
    const Case cases[] = {
        {0, 2, true},   {0, 3, true},   {0, 4, true},  {0, 255, true}, {0, 1, false}, {0, 5, false},
        {1, 0, true},   {1, 9, true},   {1, 255, true}, {2, 255, true}, {2, 2, true},  {2, 3, false},
        {4, 255, false}, {5, 2, false}, {6, 255, false}, {9, 2, false},
    };
    for (const Case& c : cases) {
        device->GetUpscalerChoice().selectedKind = c.mode;
        EXPECT_EQ(settings.IsQualitySupported(c.quality), c.supported) << c.mode << " " << int(c.quality);
    }
}

TEST_F(RenderSettingsTest, ApplyAsksThePlugInForTheMainViewsScaleAndKeepsOneWithoutAView)
{
    RenderSettings settings(nullptr, &scene);
    settings.renderScale = 0.5f;
    settings.antiAliasingMode = 2;
    // No main view: the scale is 1.0 and the device is not asked.
    settings.Apply();
    EXPECT_EQ(settings.renderScale, 1.0f);
    EXPECT_EQ(settings.antiAliasingQuality, 255u);
    EXPECT_EQ(device->GetUpscalerChoice().selectedKind, 2u);

    RenderSceneInterface::MainView view;
    view.outputWidth = 1920;
    view.outputHeight = 1080;
    scene.SetMainView(0, view);
    settings.Apply();
    EXPECT_FLOAT_EQ(settings.renderScale, 1280.0f / 1920.0f);

    // An unavailable mode stops before the device takes it.
    settings.antiAliasingMode = 5;
    settings.Apply();
    EXPECT_EQ(settings.renderScale, 1.0f);
    EXPECT_EQ(device->GetUpscalerChoice().selectedKind, 2u);
}

}  // namespace
