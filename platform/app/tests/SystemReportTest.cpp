#include "platform/app/SystemReport.h"

#include "gpu/GpuDevice.h"
#include "platform/app/CrashSystemReport.h"
#include "platform/app/PlatformApplication.h"
#include "host/gpu/Fence.h"
#include "platform/core/ReportText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(SystemReportTest, WithoutAGpuDeviceTheDeviceSectionStaysEmpty)
{
    ASSERT_EQ(GpuDevice::Get(), nullptr);
    auto report = std::make_unique<ReportText>();
    SystemReport::WriteDeviceSection(*report);
    EXPECT_EQ(report->length, 0u);
}

TEST(SystemReportTest, TheDeviceSectionGivesTheFenceValuesAndTheUploadManagersLines)
{
    GpuDevice::SetFatalReport([](int32_t) {});
    GpuDevice* device = GpuDevice::Create();
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    for (int frame = 0; frame < 3; ++frame) {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    device->WaitForIdle();
    auto report = std::make_unique<ReportText>();
    SystemReport::WriteDeviceSection(*report);
    char expected[256];
    std::snprintf(expected, sizeof expected, "Device\nm_FenceValue[] = {%llu, %llu}\nm_pFence = %llu\nUploadBufferManager",
                  static_cast<unsigned long long>(device->GetParityFenceValue(0)),
                  static_cast<unsigned long long>(device->GetParityFenceValue(1)),
                  static_cast<unsigned long long>(device->GetFrameFence()->GetCompletedValue()));
    EXPECT_EQ(std::string(report->text).rfind(expected, 0), 0u) << report->text;
    EXPECT_NE(device->GetFrameFence()->GetCompletedValue(), 0u);

    // The crash path writes the same section into the crash record with its system blocks.
    auto application = std::make_unique<PlatformApplication>();
    auto record = std::make_unique<CrashRecord>();
    WriteCrashSystemReport(*application, *record);
    EXPECT_EQ(std::string(record->gpuDevice.text, record->gpuDevice.length), std::string(report->text, report->length));
    EXPECT_NE(record->memory.length, 0u);
    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
    GpuDevice::SetFatalReport(nullptr);
}

}  // namespace
