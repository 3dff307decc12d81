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

}  // namespace
