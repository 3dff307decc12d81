#include "gpu/GpuDevice.h"
#include "gpu/Upscaler.h"
#include "gpu/tests/GpuDeviceFixture.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
