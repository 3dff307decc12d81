// Draws and dispatches recorded with constant buffers, textures and samplers reach the native
// lists with their root arguments: the constant buffer's GPU address, the views copied into the
// worker's part of the shader-visible ring at their registers, and the sampler table.
#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuBufferPair.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/object/GpuResource.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/clock/HostClock.h"
#include "host/gpu/Device.h"
#include "host/gpu/DrawTrace.h"
#include "host/gpu/Resource.h"
#include "host/gpu/ShaderKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace stage_binding_test {

using host::gpu::ShaderBindingKind;
using host::gpu::ShaderStage;

constexpr GpuFormat kRgba8 = 660560;
constexpr uint32_t kSamplerWord = 0x2A;

class StageBindingTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        host::InstallManualClock(10'000'000);
        GpuDeviceFixture::SetUp();
        host::gpu::RegisterShaderKernel("binding.compute", 1u << 5);
        GpuDeviceDesc description;
        description.vsync = 0;
        description.width = 64;
        description.height = 32;
        description.windowStyle &= ~kWindowStyleVisible;
        ASSERT_EQ(device->Initialize(description), 0);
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
    GpuView* TextureView()
    {
        GpuTexture2DDesc desc;
        desc.width = 16;
        desc.height = 16;
        desc.format = kRgba8;
        desc.bindFlags = kGpuBindShaderResource;
        GpuResource* texture = CreateGpuTexture(desc);
        if (texture == nullptr)
            return nullptr;
        kept.push_back(texture);
        GpuView* view = CreateShaderResourceView(texture, GpuViewDesc{kRgba8});
        if (view != nullptr)
            kept.push_back(view);
        return view;
    }
    static host::gpu::Resource* NativeOf(const GpuView* view)
    {
        return static_cast<const GpuTextureImpl*>(view->Resource()->Implementation())->NativeResource(0);
    }
    // A compute shader reading constant buffer b0 (slot id 3), textures t0 and t2 (slot ids 7 and
    // 9) and sampler s0 (value word 2).
    ShaderHandle* ComputeShader()
    {
        const uint32_t words[] = {3u << 16, 7u << 16, (9u << 16) | 2, 2u << 16};
        ShaderHandle* shader =
            MakeTestShader(*device->GetBindingLayoutCache(), kShaderStageCompute, LayoutDescription(1, 2, 1, 0), words,
                           "binding.compute",
                           {{ShaderBindingKind::kConstantBuffer, 0},
                            {ShaderBindingKind::kShaderResource, 0},
                            {ShaderBindingKind::kShaderResource, 2},
                            {ShaderBindingKind::kSampler, 0}});
        if (shader != nullptr)
            shaders.push_back(shader);
        return shader;
    }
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

TEST_F(StageBindingTest, ADispatchGetsItsConstantBufferTexturesAndSamplerAtTheirRegisters)
{
    ShaderHandle* compute = ComputeShader();
    ASSERT_NE(compute, nullptr);
    GpuView* first = TextureView();
    GpuView* second = TextureView();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Frame();

    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    uint8_t* constants = static_cast<uint8_t*>(recorder->AllocateUploadMemory(256, 256));
    ASSERT_NE(constants, nullptr);
    ConstantBufferDescriptor cb;
    cb.address = reinterpret_cast<uintptr_t>(constants);
    cb.size = 256;
    cb.kind = 1;
    GpuDescriptorData cbData;
    std::memcpy(cbData.bytes, &cb, sizeof(cb));
    GpuDescriptorData firstData;
    firstData.implementation = first;
    GpuDescriptorData secondData;
    secondData.implementation = second;
    RecorderState& state = recorder->State();
    state.stages[kShaderStageCompute] = compute;
    state.constantBuffers[3] = &cbData;
    state.resources[7] = &firstData;
    state.resources[9] = &secondData;
    state.values[2] = kSamplerWord;
    ASSERT_NE(recorder->Dispatch(2, 3, 1, 0), nullptr);
    ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
    device->MidFrame();
    device->EndFrame();
    Frame();
    Frame();

    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    for (uint32_t worker = 0; worker < device->GetRenderWorkerCount(); ++worker) {
        EXPECT_EQ(device->GetRenderWorkerContext(worker)->NativeContext()->SkippedForBindings(), 0u);
        EXPECT_EQ(device->GetRenderWorkerContext(worker)->NativeContext()->SkippedForPipeline(), 0u);
    }
    const std::vector<host::gpu::TraceEntry> entries = Trace().Take();
    ASSERT_EQ(entries.size(), 2u);
    for (const host::gpu::TraceEntry& entry : entries) {
        ASSERT_EQ(entry.kind, host::gpu::DrawKind::kDispatch);
        const host::gpu::TracedView* t0 = entry.View("t0");
        const host::gpu::TracedView* t2 = entry.View("t2");
        ASSERT_NE(t0, nullptr);
        ASSERT_NE(t2, nullptr);
        EXPECT_EQ(t0->resource, NativeOf(first));
        EXPECT_EQ(t2->resource, NativeOf(second));
        EXPECT_EQ(entry.View("t1"), nullptr) << "no view is bound at t1";
        // Root parameters: b0, the resource table, the sampler table.
        ASSERT_EQ(entry.rootArguments.size(), 3u);
        const uint64_t ring = device->GetUploadRingBuffers()->DefaultBuffer()->GetGPUVirtualAddress();
        EXPECT_EQ(entry.rootArguments[0].value, ring + (constants - device->GetUploadMemory()));
    }
    EXPECT_EQ(entries[0].arguments[0], 2u);
    EXPECT_EQ(entries[0].arguments[1], 3u);
}

}  // namespace stage_binding_test
