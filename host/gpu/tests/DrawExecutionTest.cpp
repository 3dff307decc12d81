#include "host/gpu/BuiltInKernels.h"
#include "host/gpu/CommandSignature.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/PipelineState.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/TexelAccess.h"
#include "host/gpu/testing/DeviceFixture.h"

#include "tools/shaderblob/ShaderBlobWriter.h"

#include <cstring>

namespace draw_execution_test {

using namespace host::gpu;
using host::gpu::testing::AnyErrorMentions;

constexpr uint32_t kSize = 8;

class DrawExecutionTest : public host::gpu::testing::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        device->Trace().Clear();
        device->Trace().SetRecording(true);
        rtvHeap = Heap(DescriptorHeapType::kRtv, 8, 0);
        dsvHeap = Heap(DescriptorHeapType::kDsv, 4, 0);
        viewHeap = Heap(DescriptorHeapType::kCbvSrvUav, 16, kDescriptorHeapFlagShaderVisible);
        graphicsRoot = Root(ShaderVisibility::kPixel, 0);
        computeRoot = Root(ShaderVisibility::kAll, 4);
    }

    DescriptorHeap* Heap(DescriptorHeapType type, uint32_t count, uint32_t flags)
    {
        DescriptorHeap* heap = nullptr;
        EXPECT_EQ(device->CreateDescriptorHeap({type, count, flags, 0}, &heap), kOk);
        return Keep(heap);
    }

    // Root constants b0 (4), a texture table t0 and, with uavs, a UAV table from u0.
    RootSignature* Root(ShaderVisibility visibility, uint32_t uavs)
    {
        static const DescriptorRange srv = {DescriptorRangeType::kShaderResource, 1, 0, 0, 0};
        static const DescriptorRange uav = {DescriptorRangeType::kUnorderedAccess, 4, 0, 0, 0};
        RootParameter parameters[3];
        parameters[0].type = RootParameterType::kConstants;
        parameters[0].constantCount = 4;
        parameters[1].type = RootParameterType::kDescriptorTable;
        parameters[1].visibility = visibility;
        parameters[1].rangeCount = 1;
        parameters[1].ranges = &srv;
        parameters[2].type = RootParameterType::kDescriptorTable;
        parameters[2].rangeCount = 1;
        parameters[2].ranges = &uav;
        std::vector<uint8_t> blob;
        EXPECT_EQ(SerializeRootSignature({uavs != 0 ? 3u : 2u, parameters, 0, nullptr, kRootFlagAllowInputLayout}, &blob),
                  kOk);
        RootSignature* created = nullptr;
        EXPECT_EQ(device->CreateRootSignature(0, blob.data(), blob.size(), &created), kOk);
        return Keep(created);
    }

    static std::vector<uint8_t> Blob(ShaderStage stage, const char* kernel, std::vector<ShaderBinding> bindings,
                                     uint32_t outputs = 0)
    {
        ShaderBlobContent content;
        content.stage = stage;
        content.kernel = kernel;
        content.bindings = std::move(bindings);
        content.outputCount = outputs;
        return WriteShaderBlob(content);
    }

    PipelineState* CopyPipeline(uint32_t format)
    {
        const std::vector<uint8_t> vs = Blob(ShaderStage::kVertex, kKernelFullScreenVertex, {});
        const std::vector<uint8_t> ps = Blob(ShaderStage::kPixel, kKernelColourCopy,
                                             {{ShaderBindingKind::kConstantBuffer, 0}, {ShaderBindingKind::kShaderResource, 0}}, 1);
        GraphicsPipelineDesc desc;
        desc.rootSignature = graphicsRoot;
        desc.vs = {vs.data(), vs.size()};
        desc.ps = {ps.data(), ps.size()};
        desc.depthStencil.depthEnable = false;
        desc.renderTargetCount = 1;
        desc.renderTargetFormats[0] = format;
        PipelineState* pipeline = nullptr;
        EXPECT_EQ(device->CreateGraphicsPipelineState(desc, &pipeline), kOk);
        return Keep(pipeline);
    }

    PipelineState* ComputePipeline(const char* kernel)
    {
        const std::vector<uint8_t> cs = Blob(ShaderStage::kCompute, kernel,
                                             {{ShaderBindingKind::kShaderResource, 0}, {ShaderBindingKind::kUnorderedAccess, 0}});
        ComputePipelineDesc desc;
        desc.rootSignature = computeRoot;
        desc.cs = {cs.data(), cs.size()};
        PipelineState* pipeline = nullptr;
        EXPECT_EQ(device->CreateComputePipelineState(desc, &pipeline), kOk);
        return Keep(pipeline);
    }

    Resource* Texture(uint32_t format, uint32_t flags, const char* name)
    {
        return MakeResource(Texture2DDesc(kSize, kSize, format, 1, 1, flags), HeapType::kDefault, kStateCommon, name);
    }

    // Texel (x, y) = (x, y, 10, 255) as bytes.
    static void FillPattern(Resource* texture)
    {
        const SubresourceLayout& layout = texture->Layout(0);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint8_t texel[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 10, 255};
                std::memcpy(texture->Bytes() + layout.offset + uint64_t{y} * layout.rowPitch + x * 4, texel, 4);
            }
    }

    static uint32_t Texel(Resource* texture, uint32_t x, uint32_t y)
    {
        const SubresourceLayout& layout = texture->Layout(0);
        uint32_t value = 0;
        std::memcpy(&value, texture->Bytes() + layout.offset + uint64_t{y} * layout.rowPitch + x * 4, 4);
        return value;
    }

    static void Transition(CommandList* list, Resource* resource, uint32_t before, uint32_t after)
    {
        ResourceBarrier barrier;
        barrier.resource = resource;
        barrier.stateBefore = before;
        barrier.stateAfter = after;
        list->ResourceBarrier(1, &barrier);
    }

    CpuDescriptorHandle Slot(DescriptorHeap* heap, uint32_t index)
    {
        return {heap->GetCPUDescriptorHandleForHeapStart().ptr + index * device->GetDescriptorHandleIncrementSize(heap->GetDesc().type)};
    }
    GpuDescriptorHandle GpuSlot(uint32_t index)
    {
        return {viewHeap->GetGPUDescriptorHandleForHeapStart().ptr + index * device->GetDescriptorHandleIncrementSize(DescriptorHeapType::kCbvSrvUav)};
    }

    // Records the shifted full-screen copy of `source` into `target` (shift: constants 0, 1).
    void RecordCopyDraw(CommandList* list, PipelineState* pipeline, Resource* source, Resource* target, bool setConstants = true)
    {
        device->CreateShaderResourceView(source, nullptr, Slot(viewHeap, 0));
        device->CreateRenderTargetView(target, nullptr, Slot(rtvHeap, 0));
        const CpuDescriptorHandle rtv = Slot(rtvHeap, 0);
        list->SetGraphicsRootSignature(graphicsRoot);
        list->SetPipelineState(pipeline);
        if (setConstants) {
            const int32_t shift[2] = {1, 0};
            list->SetGraphicsRoot32BitConstants(0, 2, shift, 0);
        }
        list->SetGraphicsRootDescriptorTable(1, GpuSlot(0));
        list->OMSetRenderTargets(1, &rtv, false, nullptr);
        const Viewport viewport{0, 0, kSize, kSize, 0, 1};
        list->RSSetViewports(1, &viewport);
        list->IASetPrimitiveTopology(kTopologyTriangleList);
        list->DrawInstanced(3, 1, 0, 0);
    }

    DescriptorHeap* rtvHeap = nullptr;
    DescriptorHeap* dsvHeap = nullptr;
    DescriptorHeap* viewHeap = nullptr;
    RootSignature* graphicsRoot = nullptr;
    RootSignature* computeRoot = nullptr;
};

TEST_F(DrawExecutionTest, AFullScreenCopyGivesRealPixelsAndATraceOfWhatItBound)
{
    PipelineState* pipeline = CopyPipeline(kFormatR8G8B8A8Unorm);
    Resource* source = Texture(kFormatR8G8B8A8Unorm, 0, "source");
    Resource* target = Texture(kFormatR8G8B8A8Unorm, kResourceFlagAllowRenderTarget, "target");
    FillPattern(source);
    CommandList* list = OpenList(CommandListType::kDirect, "pass P");
    Transition(list, source, kStateCommon, kStatePixelShaderResource | kStateNonPixelShaderResource);
    Transition(list, target, kStateCommon, kStateRenderTarget);
    RecordCopyDraw(list, pipeline, source, target);
    CloseAndExecute(direct, list);
    Finish(direct);

    EXPECT_EQ(Texel(target, 0, 0), Texel(source, 1, 0));
    EXPECT_EQ(Texel(target, 6, 5), Texel(source, 7, 5));
    EXPECT_EQ(Texel(target, 7, 5), 0xFF000000u);  // outside the source: zero colour, alpha one
    EXPECT_EQ(device->Trace().Draws(), 1u);
    const std::vector<TraceEntry> entries = device->Trace().Take();
    ASSERT_EQ(entries.size(), 1u);
    const TraceEntry& entry = entries[0];
    EXPECT_EQ(entry.list, "pass P");
    EXPECT_EQ(entry.pipeline, pipeline);
    EXPECT_EQ(entry.rootSignature, graphicsRoot);
    ASSERT_NE(entry.View("t0"), nullptr);
    EXPECT_EQ(entry.View("t0")->resource, source);
    EXPECT_EQ(entry.View("t0")->state, 0xC0u);
    ASSERT_EQ(entry.Targets().size(), 1u);
    EXPECT_EQ(entry.Targets()[0], target);
    EXPECT_EQ(entry.View("o0")->state, kStateRenderTarget);
    EXPECT_EQ(entry.viewport.width, static_cast<float>(kSize));
    EXPECT_EQ(entry.arguments[0], 3u);
    ASSERT_EQ(entry.constants.size(), 4u);
    EXPECT_EQ(entry.constants[0], 1u);
}

TEST_F(DrawExecutionTest, DrawsThatBreakTheirPipelineOrStatesAreRefusedAndReported)
{
    struct Case {
        const char* name;
        uint32_t targetFormat;
        bool setConstants;
        uint32_t sourceState;
        const char* error;
    };
    const Case cases[] = {
        {"target format", kFormatR10G10B10A2Unorm, true, kStatePixelShaderResource, "where the pipeline draws format"},
        {"root argument", kFormatR8G8B8A8Unorm, false, kStatePixelShaderResource, "root parameter 0 not set"},
        {"view state", kFormatR8G8B8A8Unorm, true, kStateCopyDest, "in state 0x400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineState* pipeline = CopyPipeline(kFormatR8G8B8A8Unorm);
        Resource* source = Texture(kFormatR8G8B8A8Unorm, 0, "source");
        Resource* target = Texture(c.targetFormat, kResourceFlagAllowRenderTarget, "target");
        CommandList* list = OpenList();
        Transition(list, source, kStateCommon, c.sourceState);
        Transition(list, target, kStateCommon, kStateRenderTarget);
        RecordCopyDraw(list, pipeline, source, target, c.setConstants);
        device->Trace().Clear();
        device->Trace().SetRecording(true);
        CloseAndExecute(direct, list);
        Finish(direct);
        EXPECT_TRUE(AnyErrorMentions(TakeErrors(), c.error));
        EXPECT_EQ(device->Trace().Draws() + device->Trace().Refused(), 1u);
        EXPECT_EQ(Texel(target, 0, 0), 0u);
    }
}

TEST_F(DrawExecutionTest, ADrawWithoutAPipelineIsReportedAndNotRun)
{
    Resource* source = Texture(kFormatR8G8B8A8Unorm, 0, "source");
    Resource* target = Texture(kFormatR8G8B8A8Unorm, kResourceFlagAllowRenderTarget, "target");
    CommandList* list = OpenList();
    Transition(list, target, kStateCommon, kStateRenderTarget);
    RecordCopyDraw(list, nullptr, source, target);
    CloseAndExecute(direct, list);
    Finish(direct);
    const std::vector<std::string> errors = TakeErrors();
    EXPECT_TRUE(AnyErrorMentions(errors, "SetPipelineState with no pipeline"));
    EXPECT_TRUE(AnyErrorMentions(errors, "draw without a pipeline"));
    EXPECT_EQ(device->Trace().Refused(), 1u);
}

TEST_F(DrawExecutionTest, ExecuteIndirectReadsItsArgumentsAndCountWhenTheListRuns)
{
    PipelineState* pipeline = ComputePipeline(kKernelComputeCopy);
    Resource* source = Texture(kFormatR8G8B8A8Unorm, 0, "source");
    Resource* destination = MakeResource(Texture2DDesc(16, 16, kFormatR8G8B8A8Unorm, 1, 1, kResourceFlagAllowUnorderedAccess),
                                         HeapType::kDefault, kStateCommon, "destination");
    FillPattern(source);
    Resource* arguments = MakeResource(BufferDesc(64), HeapType::kDefault, kStateCommon, "arguments");
    Resource* count = MakeResource(BufferDesc(16), HeapType::kDefault, kStateCommon, "count");
    CommandSignature* signature = nullptr;
    ASSERT_EQ(device->CreateCommandSignature({12, IndirectArgumentType::kDispatch, 0}, nullptr, &signature), kOk);
    Keep(signature);
    device->CreateShaderResourceView(source, nullptr, Slot(viewHeap, 0));
    device->CreateUnorderedAccessView(destination, nullptr, nullptr, Slot(viewHeap, 1));

    CommandList* list = OpenList(CommandListType::kCompute);
    Transition(list, destination, kStateCommon, kStateUnorderedAccess);
    list->SetComputeRootSignature(computeRoot);
    list->SetPipelineState(pipeline);
    const uint32_t zero[4] = {};
    list->SetComputeRoot32BitConstants(0, 4, zero, 0);
    list->SetComputeRootDescriptorTable(1, GpuSlot(0));
    list->SetComputeRootDescriptorTable(2, GpuSlot(1));
    list->ExecuteIndirect(signature, 1, arguments, 16, nullptr, 0);
    list->ExecuteIndirect(signature, 1, arguments, 16, count, 0);  // count 0: runs nothing
    // The arguments are written after recording: the list reads them when it runs.
    const uint32_t groups[3] = {1, 1, 1};
    std::memcpy(arguments->Bytes() + 16, groups, 12);
    CloseAndExecute(compute, list);
    Finish(compute);

    EXPECT_EQ(device->Trace().Dispatches(), 1u);
    EXPECT_EQ(Texel(destination, 5, 7), Texel(source, 5, 7));
    EXPECT_EQ(Texel(destination, 8, 0), 0u);  // one group covers 8 x 8 texels
    const std::vector<TraceEntry> entries = device->Trace().Take();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].indirect);
    EXPECT_EQ(entries[0].View("u0")->resource, destination);
    EXPECT_EQ(entries[0].View("t0")->state, kStateNonPixelShaderResource);
}

TEST_F(DrawExecutionTest, ExecuteIndirectOutsideItsBufferIsReported)
{
    PipelineState* pipeline = ComputePipeline(kKernelComputeCopy);
    Resource* arguments = MakeResource(BufferDesc(16), HeapType::kDefault, kStateCommon, "arguments");
    CommandSignature* signature = nullptr;
    ASSERT_EQ(device->CreateCommandSignature({12, IndirectArgumentType::kDispatch, 0}, nullptr, &signature), kOk);
    Keep(signature);
    CommandList* list = OpenList(CommandListType::kCompute);
    list->SetComputeRootSignature(computeRoot);
    list->SetPipelineState(pipeline);
    list->ExecuteIndirect(signature, 1, arguments, 8, nullptr, 0);
    CloseAndExecute(compute, list);
    Finish(compute);
    EXPECT_TRUE(AnyErrorMentions(TakeErrors(), "outside its argument buffer"));
    EXPECT_EQ(device->Trace().Dispatches(), 0u);
    CommandSignature* refused = nullptr;
    EXPECT_EQ(device->CreateCommandSignature({8, IndirectArgumentType::kDraw, 0}, nullptr, &refused), kInvalidArg);
    EXPECT_TRUE(AnyErrorMentions(TakeErrors(), "CreateCommandSignature"));
}

TEST_F(DrawExecutionTest, PredicatedDrawsAndClearsAreSkippedAndCounted)
{
    PipelineState* pipeline = CopyPipeline(kFormatR8G8B8A8Unorm);
    Resource* source = Texture(kFormatR8G8B8A8Unorm, 0, "source");
    Resource* target = Texture(kFormatR8G8B8A8Unorm, kResourceFlagAllowRenderTarget, "target");
    Resource* predicate = MakeResource(BufferDesc(8), HeapType::kDefault, kStateCommon, "predicate");
    FillPattern(source);
    CommandList* list = OpenList();
    Transition(list, source, kStateCommon, kStatePixelShaderResource);
    Transition(list, target, kStateCommon, kStateRenderTarget);
    Transition(list, predicate, kStateCommon, kStatePredication);
    list->SetPredication(predicate, 0, PredicationOp::kEqualZero);  // the value is 0: skip
    RecordCopyDraw(list, pipeline, source, target);
    const float red[4] = {1, 0, 0, 1};
    list->ClearRenderTargetView(Slot(rtvHeap, 0), red, 0, nullptr);
    list->SetPredication(nullptr, 0, PredicationOp::kEqualZero);
    list->DrawInstanced(3, 1, 0, 0);
    CloseAndExecute(direct, list);
    Finish(direct);
    EXPECT_EQ(device->Trace().PredicatedSkips(), 2u);
    EXPECT_EQ(device->Trace().Draws(), 1u);
    EXPECT_EQ(Texel(target, 0, 0), Texel(source, 1, 0));
}

TEST_F(DrawExecutionTest, ClearsWriteTheirViewsWithinTheirRectangles)
{
    Resource* target = Texture(kFormatR8G8B8A8Unorm, kResourceFlagAllowRenderTarget, "target");
    Resource* depth = Texture(kFormatD32Float, kResourceFlagAllowDepthStencil, "depth");
    device->CreateRenderTargetView(target, nullptr, Slot(rtvHeap, 0));
    device->CreateDepthStencilView(depth, nullptr, Slot(dsvHeap, 0));
    CommandList* list = OpenList();
    Transition(list, target, kStateCommon, kStateRenderTarget);
    Transition(list, depth, kStateCommon, kStateDepthWrite);
    const float blue[4] = {0, 0, 1, 1};
    const Rect corner{0, 0, 2, 2};
    list->ClearRenderTargetView(Slot(rtvHeap, 0), blue, 1, &corner);
    list->ClearDepthStencilView(Slot(dsvHeap, 0), kClearFlagDepth, 0.25f, 0, 0, nullptr);
    CloseAndExecute(direct, list);
    Finish(direct);
    EXPECT_EQ(Texel(target, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Texel(target, 2, 2), 0u);
    float value = 0;
    std::memcpy(&value, depth->Bytes() + depth->Layout(0).offset + 5 * depth->Layout(0).rowPitch + 12, 4);
    EXPECT_EQ(value, 0.25f);
}

TEST(TexelAccessTest, HalfFloatsRoundTripTheValuesTheyHold)
{
    for (float value : {0.0f, 1.0f, -2.5f, 0.333251953125f, 65504.0f, 6.1035156e-05f})
        EXPECT_EQ(HalfToFloat(FloatToHalf(value)), value) << value;
}

TEST_F(DrawExecutionTest, ADescriptorTableOutsideTheBoundHeapsIsReportedAndNotDrawn)
{
    DescriptorHeap* otherHeap = Heap(DescriptorHeapType::kCbvSrvUav, 4, kDescriptorHeapFlagShaderVisible);
    for (const bool bindTheTablesHeap : {true, false}) {
        SCOPED_TRACE(bindTheTablesHeap);
        PipelineState* pipeline = CopyPipeline(kFormatR8G8B8A8Unorm);
        Resource* source = Texture(kFormatR8G8B8A8Unorm, 0, "source");
        Resource* target = Texture(kFormatR8G8B8A8Unorm, kResourceFlagAllowRenderTarget, "target");
        CommandList* list = OpenList();
        Transition(list, source, kStateCommon, kStatePixelShaderResource);
        Transition(list, target, kStateCommon, kStateRenderTarget);
        DescriptorHeap* bound = bindTheTablesHeap ? viewHeap : otherHeap;
        list->SetDescriptorHeaps(1, &bound);
        RecordCopyDraw(list, pipeline, source, target);
        device->Trace().Clear();
        CloseAndExecute(direct, list);
        Finish(direct);
        if (bindTheTablesHeap) {
            EXPECT_EQ(device->Trace().Draws(), 1u);
        } else {
            EXPECT_TRUE(AnyErrorMentions(TakeErrors(), "a descriptor table outside its heap at root parameter 1"));
            EXPECT_EQ(device->Trace().Draws(), 0u);
            EXPECT_EQ(Texel(target, 0, 0), 0u);
        }
    }
}

}  // namespace draw_execution_test
