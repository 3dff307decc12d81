// Draws and dispatches recorded with constant buffers, textures and samplers reach the native
// lists with their root arguments: the constant buffer's GPU address, the views copied into the
// worker's part of the shader-visible ring at their registers, and the sampler table.
#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuDevice.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/RenderTargetSet.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuBufferPair.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"
#include "render/commands/tests/RecordingDeviceTest.h"
#include "host/clock/HostClock.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "host/gpu/DrawTrace.h"
#include "host/gpu/Resource.h"
#include "host/gpu/ShaderKernels.h"
#include "host/gpu/SwapChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace stage_binding_test {

using host::gpu::ShaderBindingKind;
using host::gpu::ShaderStage;

constexpr GpuFormat kRgba8 = 660560;
constexpr uint32_t kSamplerWord = 0x2A;

class StageBindingTest : public RecordingDeviceTest {
protected:
    void SetUp() override
    {
        host::gpu::RegisterShaderKernel("binding.compute", 1u << 5);
        host::gpu::RegisterShaderKernel("binding.vertex", 1u << 0);
        host::gpu::RegisterShaderKernel("binding.pixel", 1u << 1);
        RecordingDeviceTest::SetUp();
    }
    GpuView* TextureView(uint8_t bind = kGpuBindShaderResource, GpuView** target = nullptr)
    {
        GpuTexture2DDesc desc;
        desc.width = 16;
        desc.height = 16;
        desc.format = kRgba8;
        desc.bindFlags = bind;
        GpuResource* texture = CreateGpuTexture(desc);
        if (texture == nullptr)
            return nullptr;
        kept.push_back(texture);
        GpuView* view = CreateShaderResourceView(texture, GpuViewDesc{kRgba8});
        if (view != nullptr)
            kept.push_back(view);
        if (target != nullptr) {
            *target = CreateRenderTargetView(texture, GpuViewDesc{kRgba8});
            if (*target != nullptr)
                kept.push_back(*target);
        }
        return view;
    }
    // Packets that the translation skips, at sort key `key`.
    static void Filler(GpuCommandList* recorder, uint64_t key)
    {
        recorder->SetSortKey(key);
        void* packet =
            recorder->AllocatePacket(PacketTypeNumber(GpuPacketType::kResourceHint), sizeof(ResourceHintPacket));
        ASSERT_NE(packet, nullptr);
        std::memset(static_cast<uint8_t*>(packet) + 4, 0, sizeof(ResourceHintPacket) - 4);
        ASSERT_NE(recorder->PushPacket(packet), nullptr);
    }
    static void Clear(GpuCommandList* recorder, uint64_t key, const GpuView* target)
    {
        recorder->SetSortKey(key);
        auto* packet = static_cast<ClearRenderTargetPacket*>(recorder->AllocatePacket(0, sizeof(ClearRenderTargetPacket)));
        ASSERT_NE(packet, nullptr);
        packet->reserved = 0;
        packet->view = target;
        packet->color[0] = packet->color[3] = 1.0f;
        packet->color[1] = packet->color[2] = 0.0f;
        ASSERT_NE(recorder->PushPacket(packet), nullptr);
    }
    // Binds the compute shader with `view` at t0 and t2 and a constant buffer in upload memory.
    void BindCompute(GpuCommandList* recorder, ShaderHandle* compute, GpuView* view)
    {
        auto* constants = static_cast<uint8_t*>(recorder->AllocateUploadMemory(256, 256));
        ConstantBufferDescriptor cb;
        cb.address = reinterpret_cast<uintptr_t>(constants);
        cb.size = 256;
        std::memcpy(cbData.bytes, &cb, sizeof(cb));
        viewData.implementation = view;
        RecorderState& state = recorder->State();
        state.stages[kShaderStageCompute] = compute;
        state.constantBuffers[3] = &cbData;
        state.resources[7] = &viewData;
        state.resources[9] = &viewData;
        state.values[2] = kSamplerWord;
    }
    // The barriers of `list` that name `resource`, and whether the list's last command is one
    // of its barrier calls.
    static std::vector<host::gpu::ResourceBarrier> BarriersOf(const host::gpu::RecordedBatch& batch,
                                                            const host::gpu::Resource* resource)
    {
        std::vector<host::gpu::ResourceBarrier> found;
        for (const host::gpu::ResourceBarrier& barrier : batch.barriers)
            if (barrier.resource == resource)
                found.push_back(barrier);
        return found;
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
    // A vertex shader reading constant buffer b0 (slot id 3) and a pixel shader reading texture
    // t0 (slot id 7) and sampler s0 (value word 2) into one target.
    void GraphicsShaders(ShaderHandle** vertex, ShaderHandle** pixel)
    {
        const uint32_t vertexWords[] = {3u << 16};
        const uint32_t pixelWords[] = {7u << 16, 2u << 16};
        *vertex = MakeTestShader(*device->GetBindingLayoutCache(), kShaderStageVertex, LayoutDescription(1, 0, 0, 0),
                                 vertexWords, "binding.vertex", {{ShaderBindingKind::kConstantBuffer, 0}});
        *pixel = MakeTestShader(*device->GetBindingLayoutCache(), kShaderStagePixel, LayoutDescription(0, 1, 1, 0),
                                pixelWords, "binding.pixel",
                                {{ShaderBindingKind::kShaderResource, 0}, {ShaderBindingKind::kSampler, 0}}, 1);
        for (ShaderHandle* shader : {*vertex, *pixel})
            if (shader != nullptr)
                shaders.push_back(shader);
    }
    GpuDescriptorData cbData;
    GpuDescriptorData viewData;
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
    for (uint32_t i = 0; i < 256; ++i)
        constants[i] = static_cast<uint8_t>(i * 7 + 1);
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
    // List 0 carried the frame's upload memory into the ring's GPU buffer the address names.
    const uint8_t* copied =
        device->GetUploadRingBuffers()->DefaultBuffer()->Bytes() + (constants - device->GetUploadMemory());
    EXPECT_EQ(std::memcmp(copied, constants, 256), 0);
}

TEST_F(StageBindingTest, TheBindlessTableIsUpdatedOnceAFrameAndCopiedIntoTheFramesHeaps)
{
    GpuView* view = TextureView();
    ASSERT_NE(view, nullptr);
    const int32_t slot = device->AllocateBindlessSlot();
    ASSERT_GT(slot, 0);
    device->SetBindlessSlot(slot, view);
    BindlessDescriptorTable* table = device->GetBindlessTable();
    ASSERT_NE(table, nullptr);
    // A dispatch makes the frame take a chunk of a shader-visible heap.
    ShaderHandle* compute = ComputeShader();
    ASSERT_NE(compute, nullptr);
    Frame();
    device->BeginFrame();
    device->MidFrame();
    const uint64_t before = table->Updates();
    device->EndFrame();
    for (int frame = 0; frame < 3; ++frame) {
        device->BeginFrame();
        GpuCommandList* recorder = device->GetRecorder(0);
        BindCompute(recorder, compute, view);
        ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
        device->MidFrame();
        device->EndFrame();
    }
    device->BeginFrame();
    device->MidFrame();
    EXPECT_EQ(table->Updates(), before + 4);
    // The slot's descriptor sits at the slot's place at the start of the heap the dispatch used.
    const host::gpu::RecordedBatch batch = device->GetCommandList(1)->Snapshot();
    ASSERT_FALSE(batch.states.empty());
    ASSERT_GE(batch.states.back().heapCount, 1u);
    const host::gpu::DescriptorHeap* heap = batch.states.back().heaps[0];
    const auto* records = reinterpret_cast<const host::gpu::DescriptorRecord*>(heap->GetCPUDescriptorHandleForHeapStart().ptr);
    EXPECT_EQ(records[slot].resource, NativeOf(view));
    device->EndFrame();
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(StageBindingTest, AWorkersFirstUseIsHandedOffToTheEndOfTheListBeforeIts)
{
    ASSERT_EQ(device->GetRenderWorkerCount(), 7u);
    ShaderHandle* compute = ComputeShader();
    ASSERT_NE(compute, nullptr);
    GpuView* target = nullptr;
    GpuView* texture = TextureView(kGpuBindShaderResource | kGpuBindRenderTarget, &target);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(target, nullptr);
    host::gpu::Resource* native = NativeOf(texture);
    Frame();

    // Twelve entries with split points at 2, 4, 6, 8 and 10: worker 0 takes the clear at 0,
    // worker 2 the dispatch at 5.
    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    for (uint64_t key = 0; key < 12; ++key) {
        if (key == 0) {
            Clear(recorder, key, target);
        } else if (key == 5) {
            recorder->SetSortKey(key);
            BindCompute(recorder, compute, texture);
            ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
        } else if (key % 2 == 0) {
            recorder->SetSortKey(key);
            ASSERT_NE(recorder->PushSplitPoint(), nullptr);
        } else {
            Filler(recorder, key);
        }
    }
    device->MidFrame();
    device->EndFrame();
    // The workers have translated once the next middle step returns; nothing is submitted yet.
    device->BeginFrame();
    device->MidFrame();
    const host::gpu::RecordedBatch lists[4] = {device->GetCommandList(0)->Snapshot(), device->GetCommandList(1)->Snapshot(),
                                               device->GetCommandList(2)->Snapshot(),
                                               device->GetCommandList(3)->Snapshot()};
    // Worker 0's first use (the target) goes to list 0; worker 2's (the texture read) to the end
    // of worker 1's list 2, not into its own list 3.
    const std::vector<host::gpu::ResourceBarrier> toTarget = BarriersOf(lists[0], native);
    ASSERT_EQ(toTarget.size(), 1u);
    EXPECT_EQ(toTarget[0].stateBefore, host::gpu::kStateCommon);
    EXPECT_EQ(toTarget[0].stateAfter, host::gpu::kStateRenderTarget);
    EXPECT_TRUE(BarriersOf(lists[1], native).empty());
    const std::vector<host::gpu::ResourceBarrier> toRead = BarriersOf(lists[2], native);
    ASSERT_EQ(toRead.size(), 1u);
    EXPECT_EQ(toRead[0].stateBefore, host::gpu::kStateRenderTarget);
    EXPECT_EQ(toRead[0].stateAfter, host::gpu::kStateNonPixelShaderResource) << "a compute read";
    ASSERT_FALSE(lists[2].commands.empty());
    EXPECT_EQ(lists[2].commands.back().kind, host::gpu::CommandKind::kResourceBarrier);
    EXPECT_TRUE(BarriersOf(lists[3], native).empty());
    EXPECT_TRUE(device->GetCommandList(2)->IsClosed());
    EXPECT_FALSE(device->GetCommandList(7)->IsClosed()) << "the last list stays open for the submission";
    device->EndFrame();
    Frame();

    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    const std::vector<host::gpu::TraceEntry> entries = Trace().Take();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_NE(entries[0].View("t0"), nullptr);
    EXPECT_EQ(entries[0].View("t0")->state, host::gpu::kStateNonPixelShaderResource);
}

TEST_F(StageBindingTest, CopiesAndUnorderedAccessClearsReachTheirResources)
{
    GpuView* fromView = TextureView();
    GpuView* toView = TextureView();
    ASSERT_NE(fromView, nullptr);
    ASSERT_NE(toView, nullptr);
    host::gpu::Resource* from = NativeOf(fromView);
    host::gpu::Resource* to = NativeOf(toView);
    const host::gpu::SubresourceLayout& layout = from->Layout(0);
    for (uint64_t i = 0; i < uint64_t{layout.rowPitch} * layout.height; ++i)
        from->Bytes()[layout.offset + i] = static_cast<uint8_t>(i * 13 + 5);
    GpuBufferDesc bufferDesc;
    bufferDesc.size = 256;
    bufferDesc.bindFlags = kGpuBindUnorderedAccess;
    bufferDesc.elementStride = 4;
    GpuResource* buffer = CreateGpuStructuredBuffer(bufferDesc, 0);
    ASSERT_NE(buffer, nullptr);
    kept.push_back(buffer);
    GpuView* uav = CreateUnorderedAccessView(buffer, GpuViewDesc::Buffer(0, 0, 64));
    ASSERT_NE(uav, nullptr);
    kept.push_back(uav);
    host::gpu::Resource* bufferNative = static_cast<const GpuBufferImpl*>(buffer->Implementation())->NativeResource();
    Frame();

    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    recorder->SetSortKey(0);
    auto* clear = static_cast<ClearUavUintPacket*>(recorder->AllocatePacket(3, sizeof(ClearUavUintPacket)));
    ASSERT_NE(clear, nullptr);
    clear->reserved = 0;
    clear->view = uav;
    for (uint32_t& value : clear->values)
        value = 0x0D0C0B0A;
    ASSERT_NE(recorder->PushPacket(clear), nullptr);
    recorder->SetSortKey(1);
    auto* copy = static_cast<CopyResourcePacket*>(recorder->AllocatePacket(25, sizeof(CopyResourcePacket)));
    ASSERT_NE(copy, nullptr);
    copy->reserved = 0;
    copy->destination = toView->Resource()->Implementation();
    copy->source = fromView->Resource()->Implementation();
    ASSERT_NE(recorder->PushPacket(copy), nullptr);
    recorder->SetSortKey(2);
    auto* bytes = static_cast<uint8_t*>(recorder->AllocateUploadMemory(64, 16));
    ASSERT_NE(bytes, nullptr);
    for (uint32_t i = 0; i < 64; ++i)
        bytes[i] = static_cast<uint8_t>(200 - i);
    auto* upload = static_cast<CopyBufferRegionPacket*>(recorder->AllocatePacket(33, sizeof(CopyBufferRegionPacket)));
    ASSERT_NE(upload, nullptr);
    upload->reserved = 0;
    upload->destination = buffer->Implementation();
    upload->destinationOffset = 128;
    upload->byteCount = 64;
    upload->sourceBytes = bytes;
    ASSERT_NE(recorder->PushPacket(upload), nullptr);
    device->MidFrame();
    device->EndFrame();
    Frame();
    Frame();

    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    EXPECT_EQ(std::memcmp(to->Bytes() + layout.offset, from->Bytes() + layout.offset, uint64_t{layout.rowPitch} * layout.height),
              0);
    const uint8_t cleared[4] = {0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(std::memcmp(bufferNative->Bytes(), cleared, 4), 0);
    EXPECT_EQ(std::memcmp(bufferNative->Bytes() + 124, cleared, 4), 0);
    EXPECT_EQ(std::memcmp(bufferNative->Bytes() + 128, bytes, 64), 0) << "the upload bytes follow the clear";
}

TEST_F(StageBindingTest, ATwoSidedDrawIsIssuedTwiceWithTheOtherFaceCulledTheSecondTime)
{
    ShaderHandle* vertex = nullptr;
    ShaderHandle* pixel = nullptr;
    GraphicsShaders(&vertex, &pixel);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    GpuView* target = nullptr;
    TextureView(kGpuBindShaderResource | kGpuBindRenderTarget, &target);
    GpuView* texture = TextureView();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(texture, nullptr);
    RenderTargetSetDesc setDesc;
    setDesc.viewportCount = 1;
    setDesc.colorCount = 1;
    RenderTargetSet* set = CreateRenderTargetSet(nullptr, &target, nullptr, setDesc);
    ASSERT_NE(set, nullptr);
    kept.push_back(set);
    Frame();

    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    auto* constants = static_cast<uint8_t*>(recorder->AllocateUploadMemory(256, 256));
    ConstantBufferDescriptor cb;
    cb.address = reinterpret_cast<uintptr_t>(constants);
    cb.size = 256;
    std::memcpy(cbData.bytes, &cb, sizeof(cb));
    viewData.implementation = texture;
    RecorderState& state = recorder->State();
    state.stages[kShaderStageVertex] = vertex;
    state.stages[kShaderStagePixel] = pixel;
    state.stateFlags = (state.stateFlags & ~0x3FFFFFu) | 3u | (5u << 12);
    state.rasterizerWord = 0x123;  // solid, culling off, two-sided with back faces culled first
    state.constantBuffers[3] = &cbData;
    state.resources[7] = &viewData;
    state.values[2] = kSamplerWord;
    state.SetRenderTargetLayout(set->Layout(), nullptr, 0);
    ASSERT_NE(recorder->DrawInstanced(3, 1), nullptr);
    device->MidFrame();
    device->EndFrame();
    Frame();
    Frame();

    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    const std::vector<host::gpu::TraceEntry> entries = Trace().Take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].pipeline, entries[1].pipeline);
    for (const host::gpu::TraceEntry& entry : entries) {
        ASSERT_EQ(entry.Targets().size(), 1u);
        EXPECT_EQ(entry.Targets()[0], NativeOf(target));
        ASSERT_NE(entry.View("o0"), nullptr);
        EXPECT_EQ(entry.View("o0")->state, host::gpu::kStateRenderTarget);
        ASSERT_NE(entry.View("t0"), nullptr);
        EXPECT_EQ(entry.View("t0")->resource, NativeOf(texture));
        EXPECT_EQ(entry.viewport.width, 16.0f);
    }
}

TEST_F(StageBindingTest, AHundredFramesOfClearsDrawsDispatchesAndCopiesOverSplitPoints)
{
    ShaderHandle* vertex = nullptr;
    ShaderHandle* pixel = nullptr;
    GraphicsShaders(&vertex, &pixel);
    ShaderHandle* compute = ComputeShader();
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    ASSERT_NE(compute, nullptr);
    GpuView* target = nullptr;
    GpuView* drawn = TextureView(kGpuBindShaderResource | kGpuBindRenderTarget, &target);
    GpuView* copy = TextureView();
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(copy, nullptr);
    RenderTargetSetDesc setDesc;
    setDesc.viewportCount = 1;
    setDesc.colorCount = 1;
    RenderTargetSet* set = CreateRenderTargetSet(nullptr, &target, nullptr, setDesc);
    ASSERT_NE(set, nullptr);
    kept.push_back(set);
    GameWindow* window = device->GetMainWindow();
    ASSERT_NE(window, nullptr);
    const GpuView* scene = window->SceneView(0);

    for (uint32_t frame = 0; frame < 100; ++frame) {
        device->BeginFrame();
        GpuCommandList* recorder = device->GetRecorder(0);
        uint64_t key = 0;
        // The scene target's clear, the texture's clear, a split point, a draw into the target
        // reading the copy, a split point, a dispatch reading the drawn texture, a split point and a
        // copy of the drawn texture.
        Clear(recorder, key++, scene);
        Clear(recorder, key++, target);
        recorder->SetSortKey(key++);
        ASSERT_NE(recorder->PushSplitPoint(), nullptr);
        recorder->SetSortKey(key++);
        BindCompute(recorder, compute, drawn);
        RecorderState& state = recorder->State();
        viewData.implementation = copy;
        state.stages[kShaderStageVertex] = vertex;
        state.stages[kShaderStagePixel] = pixel;
        state.stateFlags = (state.stateFlags & ~0x3FFFFFu) | 3u | (5u << 12);
        state.rasterizerWord = 0x23;
        state.SetRenderTargetLayout(set->Layout(), nullptr, 0);
        ASSERT_NE(recorder->DrawInstanced(3, 1), nullptr);
        recorder->SetSortKey(key++);
        ASSERT_NE(recorder->PushSplitPoint(), nullptr);
        recorder->SetSortKey(key++);
        state.SetRenderTargetLayout(nullptr, nullptr, 0);
        viewData.implementation = drawn;
        ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
        recorder->SetSortKey(key++);
        ASSERT_NE(recorder->PushSplitPoint(), nullptr);
        recorder->SetSortKey(key++);
        auto* packet = static_cast<CopyResourcePacket*>(recorder->AllocatePacket(25, sizeof(CopyResourcePacket)));
        ASSERT_NE(packet, nullptr);
        packet->reserved = 0;
        packet->destination = copy->Resource()->Implementation();
        packet->source = drawn->Resource()->Implementation();
        ASSERT_NE(recorder->PushPacket(packet), nullptr);
        device->MidFrame();
        device->EndFrame();
    }
    Frame();
    Frame();

    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
    EXPECT_EQ(Trace().Draws(), 100u);
    EXPECT_EQ(Trace().Dispatches(), 100u);
    EXPECT_EQ(Trace().Refused(), 0u);
    for (uint32_t worker = 0; worker < device->GetRenderWorkerCount(); ++worker) {
        EXPECT_EQ(device->GetRenderWorkerContext(worker)->NativeContext()->SkippedForBindings(), 0u);
        EXPECT_EQ(device->GetRenderWorkerContext(worker)->NativeContext()->SkippedForPipeline(), 0u);
    }
    // The scene target was cleared to red every frame and copied into the presented back buffer.
    const std::vector<uint8_t>& presented = window->SwapChain()->LastPresentedImage();
    ASSERT_FALSE(presented.empty());
    const uint8_t red[4] = {255, 0, 0, 255};
    bool all = true;
    for (size_t i = 0; i + 4 <= presented.size() && all; i += 4)
        all = std::memcmp(presented.data() + i, red, 4) == 0;
    EXPECT_TRUE(all);
}

}  // namespace stage_binding_test
