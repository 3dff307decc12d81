#pragma once
// The fixture of the tests that record frames on a started device: a hidden 64 x 32 window
// without a frame limit, a manual clock and the device's draw trace recording. The objects and
// shader handles a test keeps are released before the device goes. The end-of-frame streaming
// feedback pass is off.
#include "gpu/GpuDevice.h"
#include "gpu/NativeCommandContext.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/clock/HostClock.h"
#include "host/gpu/Device.h"
#include "host/gpu/DrawTrace.h"

#include <gtest/gtest.h>

#include <vector>

class RecordingDeviceTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        host::InstallManualClock(10'000'000);
        GpuDeviceFixture::SetUp();
        GpuDeviceDesc description;
        description.vsync = 0;
        description.width = 64;
        description.height = 32;
        description.windowStyle &= ~kWindowStyleVisible;
        ASSERT_EQ(device->Initialize(description), 0);
        // The tests count the work they record: the end-of-frame streaming feedback pass is left
        // out here (a test of it gives the workers its own views).
        for (uint32_t worker = 0; worker < device->GetRenderWorkerCount(); ++worker)
            if (NativeCommandContext* native = device->GetRenderWorkerContext(worker)->NativeContext())
                native->SetFeedbackViews(nullptr, nullptr, nullptr);
        device->GetNativeDevice()->Trace().SetRecording(true);
    }
    void TearDown() override
    {
        for (GpuObject* object : kept)
            object->Release();
        kept.clear();
        for (ShaderHandle* shader : shaders)
            shader->Release();
        shaders.clear();
        GpuDeviceFixture::TearDown();
        host::RemoveManualClock();
    }
    // One frame with nothing recorded.
    void Frame()
    {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    host::gpu::DrawTrace& Trace() { return device->GetNativeDevice()->Trace(); }

    std::vector<GpuObject*> kept;
    std::vector<ShaderHandle*> shaders;
};
