#pragma once
// The fixture of the device tests: creates the GPU device and, after the test, runs the
// platform's shutdown order (Shutdown, ReleaseNativeDevice, destruction) whatever Initialize
// did. Device errors go to a recorder instead of ending the test process.
#include "gpu/GpuDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class GpuDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reported().clear();
        GpuDevice::SetFatalReport([](int32_t code) { Reported().push_back(code); });
        device = GpuDevice::Create();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        if (device != nullptr) {
            device->Shutdown();
            device->ReleaseNativeDevice();
        }
        GpuDevice::Destroy();
        GpuDevice::SetFatalReport(nullptr);
    }
    // The codes the device's error report received in this test.
    static std::vector<int32_t>& Reported()
    {
        static std::vector<int32_t> codes;
        return codes;
    }

    GpuDevice* device = nullptr;
};
