#include "gpu/check/GpuFrameCheck.h"

#include "gpu/GameWindow.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/clock/HostClock.h"

#include <gtest/gtest.h>

namespace gpu_frame_check_test {

class GpuFrameCheckTest : public GpuDeviceFixture,
                          public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        host::InstallManualClock(10'000'000);
        GpuDeviceFixture::SetUp();
    }
    void TearDown() override
    {
        GpuDeviceFixture::TearDown();
        host::RemoveManualClock();
    }
};

// A scene of the back buffer's format reaches it by a whole copy; a high-depth scene through the
// 8-bit back-buffer pipeline. Both present exactly the expected image.
TEST_P(GpuFrameCheckTest, AHundredRecordedFramesPresentTheExpectedImage)
{
    GpuDeviceDesc description;
    description.vsync = 0;
    description.width = 64;
    description.height = 32;
    if (GetParam())
        description.backBufferFormat = 0x81450;  // 10-bit channels, shown without HDR
    description.windowStyle &= ~kWindowStyleVisible;
    ASSERT_EQ(device->Initialize(description), 0);
    ASSERT_NE(device->GetMainWindow(), nullptr);
    EXPECT_EQ(device->GetMainWindow()->IsHighDepth(), GetParam());
    EXPECT_EQ(RunGpuFrameCheck(*device, 100), kResultOk);
    EXPECT_TRUE(Reported().empty());
}

INSTANTIATE_TEST_SUITE_P(SceneDepths, GpuFrameCheckTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "HighDepth" : "Plain"; });

}  // namespace gpu_frame_check_test
