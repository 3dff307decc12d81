#include "gpu/GpuDevice.h"
#include "gpu/Upscaler.h"
#include "gpu/tests/GpuDeviceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

int g_shutdowns = 0;

// An upscaler that counts its shutdowns.
class CountingUpscaler : public Upscaler {
public:
    using Upscaler::Upscaler;
    void Shutdown() override
    {
        ++g_shutdowns;
        Upscaler::Shutdown();
    }
};

class GpuUpscalerSlotsTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        g_shutdowns = 0;
        GpuDeviceFixture::SetUp();
    }
};

TEST_F(GpuUpscalerSlotsTest, MasksFollowThePresentSlotsCapabilities)
{
    device->SetUpscaler(3, std::make_unique<CountingUpscaler>(3, Upscaler::kCapabilityUpscaling));
    device->SetUpscaler(4, std::make_unique<CountingUpscaler>(4, Upscaler::kCapabilityUpscaling |
                                                                       Upscaler::kCapabilityFrameGeneration));
    device->SetUpscaler(5, std::make_unique<CountingUpscaler>(5, Upscaler::kCapabilityThird));
    device->UpdateUpscalerCapabilities(1u << 1);
    EXPECT_EQ(device->GetUpscalingMask(), 0x1Bu);  // kind 0 always, 1 passed in, 3 and 4
    EXPECT_EQ(device->GetFrameGenerationMask(), 0x10u);
    EXPECT_EQ(device->GetThirdFeatureMask(), 0x20u);

    device->DestroyUpscaler(4);
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_EQ(device->GetUpscaler(4), nullptr);
    device->DestroyUpscaler(4);
    EXPECT_EQ(g_shutdowns, 1);
    device->UpdateUpscalerCapabilities(0);
    EXPECT_EQ(device->GetUpscalingMask(), 0x9u);
    EXPECT_EQ(device->GetFrameGenerationMask(), 0u);
}

TEST_F(GpuUpscalerSlotsTest, StartUpCountsTheBuiltInPassAndReleaseEmptiesTheSlots)
{
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    EXPECT_EQ(device->GetUpscalingMask(), 0x3u);
    for (uint32_t kind : {3u, 4u, 5u})
        device->SetUpscaler(kind, std::make_unique<CountingUpscaler>(kind, Upscaler::kCapabilityUpscaling));
    device->Shutdown();
    device->ReleaseNativeDevice();
    EXPECT_EQ(g_shutdowns, 3);
    for (uint32_t kind : {3u, 4u, 5u})
        EXPECT_EQ(device->GetUpscaler(kind), nullptr);
}

// An upscaler that answers every type it is asked for with its own marker size.
class AnsweringUpscaler : public Upscaler {
public:
    using Upscaler::Upscaler;
    bool GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t, int32_t) override
    {
        out->renderWidth = 100 + quality;
        return true;
    }
};

TEST_F(GpuUpscalerSlotsTest, BuiltInPassAnswersRenderSizesByQuality)
{
    struct Case {
        uint8_t quality;
        int32_t width, height, minimumWidth;
    };
    const Case cases[] = {
        {0, 1920, 1080, 1920}, {1, 1476, 830, 960}, {2, 1280, 720, 960}, {3, 1129, 635, 960},
        {4, 960, 540, 960},    {5, 640, 360, 960},  {255, 1129, 635, 960},
    };
    device->SetAppliedUpscalerKind(1);
    for (const Case& c : cases) {
        UpscalerOptimalSettings settings;
        ASSERT_TRUE(device->GetUpscalerSettings(&settings, c.quality, 1920, 1080));
        EXPECT_EQ(settings.renderWidth, c.width) << int{c.quality};
        EXPECT_EQ(settings.renderHeight, c.height) << int{c.quality};
        EXPECT_EQ(settings.minimumWidth, c.minimumWidth) << int{c.quality};
        EXPECT_EQ(settings.maximumWidth, 1920);
        EXPECT_EQ(settings.maximumHeight, 1080);
        EXPECT_FLOAT_EQ(settings.sharpness, 0.8f);
    }
}

TEST_F(GpuUpscalerSlotsTest, ObjectsAnswerOnlyTheirSupportedTypesOrAutomatic)
{
    auto answering = std::make_unique<AnsweringUpscaler>(2, Upscaler::kCapabilityUpscaling);
    answering->SetSupportedQualities(0x3D);
    device->SetUpscaler(2, std::move(answering));
    device->SetAppliedUpscalerKind(2);
    UpscalerOptimalSettings settings;
    EXPECT_FALSE(device->GetUpscalerSettings(&settings, 1, 1920, 1080));
    ASSERT_TRUE(device->GetUpscalerSettings(&settings, 2, 1920, 1080));
    EXPECT_EQ(settings.renderWidth, 102);
    ASSERT_TRUE(device->GetUpscalerSettings(&settings, 255, 1920, 1080));
    EXPECT_EQ(settings.renderWidth, 355);
    device->SetAppliedUpscalerKind(4);
    EXPECT_FALSE(device->GetUpscalerSettings(&settings, 2, 1920, 1080));
}

// An upscaler that records its feature calls and frames.
class RecordingUpscaler : public Upscaler {
public:
    using Upscaler::Upscaler;
    bool EnableFeature(uint32_t index) override
    {
        calls += "+" + std::to_string(index);
        return true;
    }
    void DisableFeature(uint32_t index) override { calls += "-" + std::to_string(index); }
    void BeginFrame(bool changed, const UpscalerSettings& applied) override
    {
        calls += changed ? "B!" : "B";
        quality = applied.quality;
    }
    std::string Take()
    {
        std::string taken = calls;
        calls.clear();
        return taken;
    }
    std::string calls;
    uint8_t quality = 0;
};

TEST_F(GpuUpscalerSlotsTest, TheChoiceMovesFeaturesThroughAcquireEnableAndDisable)
{
    auto* fsr = new RecordingUpscaler(5, Upscaler::kCapabilityUpscaling | Upscaler::kCapabilityFrameGeneration);
    auto* framework = new RecordingUpscaler(2, Upscaler::kCapabilityUpscaling | Upscaler::kCapabilityLowLatency);
    device->SetUpscaler(5, std::unique_ptr<Upscaler>(fsr));
    device->SetUpscaler(2, std::unique_ptr<Upscaler>(framework));
    GpuDevice::UpscalerChoice& choice = device->GetUpscalerChoice();
    const auto frame = [&] {
        device->ApplyUpscalerSettings();
        device->UpdateUpscalers();
    };

    choice.selectedKind = 5;
    choice.frameGeneration = 1;
    choice.quality = 2;
    frame();
    EXPECT_EQ(device->AppliedUpscalerKind(), 5u);
    EXPECT_EQ(fsr->AcquiredFeatures(), 0x3);
    EXPECT_EQ(fsr->EnabledFeatures(), 0x3);
    EXPECT_EQ(fsr->Take(), "+0+1B!");
    EXPECT_EQ(fsr->quality, 2);
    EXPECT_EQ(framework->Take(), "B");
    frame();
    EXPECT_EQ(fsr->Take(), "B");

    // Frame generation off: its feature goes; another kind selected: everything goes.
    choice.frameGeneration = 0;
    frame();
    EXPECT_EQ(fsr->Take(), "-1B");
    EXPECT_EQ(fsr->EnabledFeatures(), 0x1);
    framework->Take();
    choice.selectedKind = 2;
    choice.latencyMode = 2;
    frame();
    EXPECT_EQ(fsr->Take(), "-0B");
    EXPECT_EQ(fsr->EnabledFeatures(), 0);
    EXPECT_EQ(framework->Take(), "+0+2B!");
    EXPECT_TRUE(framework->LatencyBoost());

    // Latency mode 0 disables the low-latency feature in the next frame; shutdown the rest.
    choice.latencyMode = 0;
    frame();
    EXPECT_EQ(framework->Take(), "-2B");
    framework->Shutdown();
    EXPECT_EQ(framework->Take(), "-0");
    EXPECT_EQ(framework->EnabledFeatures(), 0);
}

TEST_F(GpuUpscalerSlotsTest, TheWorkTextureFollowsTheOutputSize)
{
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    RecordingUpscaler upscaler(5, Upscaler::kCapabilityFrameGeneration);
    upscaler.Settings().outputWidth = 640;
    upscaler.Settings().outputHeight = 360;
    upscaler.EnableCountedFeaturesAndBeginFrame();
    upscaler.UpdateWorkTexture(true);
    ASSERT_NE(upscaler.WorkTexture(), nullptr);
    EXPECT_NE(upscaler.WorkTextureView(), nullptr);
    EXPECT_EQ(upscaler.WorkTextureWidth(), 640);
    const GpuResource* first = upscaler.WorkTexture();
    upscaler.UpdateWorkTexture(true);
    EXPECT_EQ(upscaler.WorkTexture(), first);
    upscaler.Settings().outputWidth = 800;
    upscaler.EnableCountedFeaturesAndBeginFrame();
    upscaler.UpdateWorkTexture(true);
    EXPECT_EQ(upscaler.WorkTextureWidth(), 800);
    upscaler.UpdateWorkTexture(false);
    EXPECT_EQ(upscaler.WorkTexture(), nullptr);
    EXPECT_EQ(upscaler.WorkTextureWidth(), -1);
}

}  // namespace
