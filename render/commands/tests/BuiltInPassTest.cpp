// The device's own passes over recorded packets: region copies into and out of depth textures
// (drawn), compute region copies, scaled depth copies, the UAV barriers after draws and
// dispatches with their suppression scopes, UAV counters, queries and predication, and the
// streaming feedback pass at the end of the last worker's list.
#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/NativeCommandContext.h"
#include "gpu/RenderTargetSet.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/format/GpuFormat.h"
#include "gpu/object/GpuResource.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"
#include "render/commands/tests/RecordingDeviceTest.h"
#include "host/clock/HostClock.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Device.h"
#include "host/gpu/DrawTrace.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Resource.h"
#include "host/gpu/ShaderKernels.h"
#include "host/gpu/TexelAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace built_in_pass_test {

using host::gpu::ShaderBindingKind;

constexpr GpuFormat kRgba8 = 660560;
constexpr GpuFormat kDepth16 = 0x29140;
constexpr GpuFormat kDepth32 = 0x49150;
constexpr GpuFormat kR16Float = 0x26140;

class BuiltInPassTest : public RecordingDeviceTest {
protected:
    void SetUp() override
    {
        host::gpu::RegisterShaderKernel("pass.compute", 1u << 5);
        RecordingDeviceTest::SetUp();
    }
    GpuResource* Texture(uint16_t width, uint16_t height, GpuFormat format, uint8_t bind, uint16_t mips = 1)
    {
        GpuTexture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.mipCount = mips;
        desc.format = format;
        desc.bindFlags = bind;
        GpuResource* texture = CreateGpuTexture(desc);
        if (texture != nullptr)
            kept.push_back(texture);
        return texture;
    }
    GpuResource* Buffer(uint32_t size, uint32_t stride = 0, uint8_t raw = 0)
    {
        GpuBufferDesc desc;
        desc.size = size;
        desc.bindFlags = kGpuBindUnorderedAccess | kGpuBindShaderResource;
        desc.elementStride = stride;
        desc.raw = raw;
        GpuResource* buffer = CreateGpuStructuredBuffer(desc, 0);
        if (buffer != nullptr)
            kept.push_back(buffer);
        return buffer;
    }
    GpuView* Keep(GpuView* view)
    {
        if (view != nullptr)
            kept.push_back(view);
        return view;
    }
    static host::gpu::Resource* NativeOf(const GpuResource* resource)
    {
        if (resource->Kind() == GpuObjectKind::kBuffer)
            return static_cast<const GpuBufferImpl*>(resource->Implementation())->NativeResource();
        return static_cast<const GpuTextureImpl*>(resource->Implementation())->NativeResource(0);
    }
    // Writes `value(x, y)` into every texel of a texture's mip.
    template <class Value>
    static void Fill(const GpuResource* texture, uint32_t mip, Value&& value)
    {
        const host::gpu::TexelSurface surface = host::gpu::SurfaceOf(NativeOf(texture), mip, 0);
        for (uint32_t y = 0; y < surface.height; ++y)
            for (uint32_t x = 0; x < surface.width; ++x) {
                float texel[4] = {};
                value(x, y, texel);
                surface.Store(x, y, texel);
            }
    }
    static float Texel(const GpuResource* texture, uint32_t x, uint32_t y, uint32_t channel = 0, uint32_t mip = 0)
    {
        float texel[4] = {};
        host::gpu::SurfaceOf(NativeOf(texture), mip, 0).Load(x, y, texel);
        return texel[channel];
    }
    // A region transfer (type 23) of width x height groups of 8 x 8 texels from group (x, y).
    static void PushRegionTransfer(GpuCommandList* recorder, const GpuResource* source, const GpuResource* target,
                                   uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint8_t mode)
    {
        auto* copy = Allocate<RegionTransferPacket>(recorder, GpuPacketType::kRegionTransfer);
        ASSERT_NE(copy, nullptr);
        copy->mode = mode;
        copy->width = width;
        copy->height = height;
        copy->x = x;
        copy->y = y;
        copy->source = source->Implementation();
        copy->target = target->Implementation();
        ASSERT_NE(recorder->PushPacket(copy), nullptr);
    }
    template <class Packet>
    static Packet* Allocate(GpuCommandList* recorder, GpuPacketType type)
    {
        auto* packet = static_cast<Packet*>(recorder->AllocatePacket(PacketTypeNumber(type), sizeof(Packet)));
        if (packet != nullptr)
            std::memset(reinterpret_cast<uint8_t*>(packet) + 4, 0, sizeof(Packet) - 4);
        return packet;
    }
    // Records through `record` in one frame and runs two more so that it has executed.
    template <class Record>
    void RunFrame(Record&& record)
    {
        device->BeginFrame();
        record(device->GetRecorder(0));
        device->MidFrame();
        device->EndFrame();
        Frame();
        Frame();
    }
    // A compute shader writing one unordered-access view at u0.
    ShaderHandle* UavShader()
    {
        const uint32_t words[] = {0};
        ShaderHandle* shader = MakeTestShader(*device->GetBindingLayoutCache(), kShaderStageCompute,
                                              LayoutDescription(0, 0, 0, 1), words, "pass.compute",
                                              {{ShaderBindingKind::kUnorderedAccess, 0}});
        if (shader != nullptr)
            shaders.push_back(shader);
        return shader;
    }
    // A set of one UAV (kind 2, no colours).
    RenderTargetSet* UavSet(GpuView* uav)
    {
        RenderTargetSetDesc desc;
        desc.kind = 2;
        desc.uavCount = 1;
        GpuObject* uavs[1] = {uav};
        RenderTargetSet* set = CreateRenderTargetSetWithUavs(nullptr, nullptr, nullptr, uavs, desc);
        if (set != nullptr)
            kept.push_back(set);
        return set;
    }
    uint32_t ValidatorErrors() { return device->GetNativeDevice()->GetValidator().ErrorCount(); }
    // The translated lists of the frame recorded last, once the next middle step has run.
    std::vector<host::gpu::RecordedBatch> TranslatedLists(uint32_t count)
    {
        std::vector<host::gpu::RecordedBatch> lists;
        for (uint32_t i = 0; i < count; ++i)
            lists.push_back(device->GetCommandList(i)->Snapshot());
        return lists;
    }
};

TEST_F(BuiltInPassTest, RegionCopiesIntoAndOutOfDepthTexturesAreDrawnWithExactTexels)
{
    const GpuFormat r32Float = DxgiToGpuFormat(host::gpu::kFormatR32Float);
    GpuResource* colour = Texture(16, 16, r32Float, kGpuBindShaderResource);
    GpuResource* depth = Texture(16, 16, kDepth32, kGpuBindDepthStencil | kGpuBindShaderResource);
    GpuResource* depth16 = Texture(16, 16, kDepth16, kGpuBindDepthStencil | kGpuBindShaderResource);
    GpuResource* half = Texture(16, 16, kR16Float, kGpuBindRenderTarget | kGpuBindShaderResource);
    GpuResource* rgba = Texture(16, 16, kRgba8, kGpuBindRenderTarget | kGpuBindShaderResource);
    for (GpuResource* texture : {colour, depth, depth16, half, rgba})
        ASSERT_NE(texture, nullptr);
    Fill(colour, 0, [](uint32_t x, uint32_t y, float* texel) { texel[0] = (x + 16 * y) / 256.0f; });
    Fill(depth16, 0, [](uint32_t x, uint32_t y, float* texel) { texel[0] = (x * y) / 256.0f; });
    Fill(rgba, 0, [](uint32_t, uint32_t, float* texel) { texel[0] = texel[1] = texel[2] = texel[3] = 0.5f; });
    Frame();

    RunFrame([&](GpuCommandList* recorder) {
        // The colour source's 8 x 6 texels from (1, 2) into the depth texture at (4, 5).
        const uint32_t box[6] = {1, 2, 0, 9, 8, 1};
        ASSERT_NE(recorder->CopyTextureRegion(depth, 0, 4, 5, colour, 0, box), nullptr);
        // The 16-bit depth into a half-float target whole, and into an 8-bit one (not written).
        ASSERT_NE(recorder->CopyTextureRegion(half, 0, 0, 0, depth16, 0), nullptr);
        ASSERT_NE(recorder->CopyTextureRegion(rgba, 0, 0, 0, depth16, 0), nullptr);
    });

    EXPECT_EQ(ValidatorErrors(), 0u);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(Texel(depth, 4 + x, 5 + y), Texel(colour, 1 + x, 2 + y)) << x << ", " << y;
    EXPECT_EQ(Texel(depth, 3, 5), 0.0f) << "outside the rectangle nothing is written";
    EXPECT_EQ(Texel(depth, 12, 5), 0.0f);
    for (uint32_t y = 0; y < 16; y += 5)
        for (uint32_t x = 0; x < 16; x += 3)
            EXPECT_NEAR(Texel(half, x, y), Texel(depth16, x, y), 1e-3f) << x << ", " << y;
    EXPECT_EQ(Texel(rgba, 7, 7), Texel(rgba, 0, 0));
    EXPECT_NEAR(Texel(rgba, 7, 7), 0.5f, 1.0f / 255.0f) << "an unsupported colour format stays as it was";
}

TEST_F(BuiltInPassTest, ComputeRegionCopiesTakeTheirGroupsAndTheAddressedMips)
{
    GpuResource* source = Texture(32, 32, kRgba8, kGpuBindShaderResource | kGpuBindUnorderedAccess, 2);
    GpuResource* target = Texture(32, 32, kRgba8, kGpuBindShaderResource | kGpuBindUnorderedAccess);
    GpuResource* small = Texture(16, 16, kRgba8, kGpuBindShaderResource | kGpuBindUnorderedAccess);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(small, nullptr);
    Fill(source, 0, [](uint32_t x, uint32_t y, float* texel) { texel[0] = x / 255.0f, texel[1] = y / 255.0f; });
    Fill(source, 1, [](uint32_t x, uint32_t y, float* texel) { texel[2] = (x + y) / 255.0f; });
    Frame();

    RunFrame([&](GpuCommandList* recorder) {
        // Two by one groups from group (1, 2): texels [8, 24) x [16, 24).
        PushRegionTransfer(recorder, source, target, 1, 2, 2, 1, 0);
        // The source's mip 1 into the small texture whole.
        auto* scaled = Allocate<RegionTransferExplicitPacket>(recorder, GpuPacketType::kRegionTransferExplicit);
        ASSERT_NE(scaled, nullptr);
        scaled->width = 2;
        scaled->height = 2;
        scaled->value0 = 1;
        scaled->source = source->Implementation();
        scaled->target = small->Implementation();
        ASSERT_NE(recorder->PushPacket(scaled), nullptr);
    });

    EXPECT_EQ(ValidatorErrors(), 0u);
    EXPECT_EQ(Trace().Dispatches(), 2u);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 8 && x < 24 && y >= 16 && y < 24;
            ASSERT_EQ(Texel(target, x, y, 0), inside ? x / 255.0f : 0.0f) << x << ", " << y;
            ASSERT_EQ(Texel(target, x, y, 1), inside ? y / 255.0f : 0.0f) << x << ", " << y;
        }
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(Texel(small, x, y, 2), (x + y) / 255.0f) << x << ", " << y;
}

TEST_F(BuiltInPassTest, ARegionTransferWithThePixelFlagScalesDepthKeepingTheFarthest)
{
    GpuResource* source = Texture(32, 32, kDepth32, kGpuBindDepthStencil | kGpuBindShaderResource);
    GpuResource* target = Texture(16, 16, kDepth32, kGpuBindDepthStencil | kGpuBindShaderResource);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    Fill(source, 0, [](uint32_t x, uint32_t y, float* texel) { texel[0] = ((x * 7 + y * 13) % 32) / 32.0f; });
    Frame();

    RunFrame([&](GpuCommandList* recorder) {
        PushRegionTransfer(recorder, source, target, 0, 0, 2, 2, 1);
    });

    EXPECT_EQ(ValidatorErrors(), 0u);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            float farthest = 0.0f;
            for (uint32_t corner = 0; corner < 4; ++corner)
                farthest = std::max(farthest, Texel(source, 2 * x + (corner & 1), 2 * y + (corner >> 1)));
            ASSERT_EQ(Texel(target, x, y), farthest) << x << ", " << y;
        }
}

TEST_F(BuiltInPassTest, DispatchesWithUavTargetsEndInUavBarriersUnlessAScopeSuppressesThem)
{
    ShaderHandle* shader = UavShader();
    ASSERT_NE(shader, nullptr);
    GpuResource* buffer = Buffer(256, 4);
    ASSERT_NE(buffer, nullptr);
    GpuView* uav = Keep(CreateUnorderedAccessView(buffer, GpuViewDesc::Buffer(0, 0, 64)));
    ASSERT_NE(uav, nullptr);
    RenderTargetSet* set = UavSet(uav);
    ASSERT_NE(set, nullptr);
    host::gpu::Resource* native = NativeOf(buffer);
    Frame();

    // A dispatch, a scope opened twice, a dispatch, one close, a dispatch, the last close and a
    // dispatch: barriers after the first and the last only.
    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    RecorderState& state = recorder->State();
    state.stages[kShaderStageCompute] = shader;
    GpuDescriptorData record;
    const GpuDescriptorData* records[1] = {&record};
    state.SetRenderTargetLayout(set->Layout(), records, 1);
    auto scope = [&](uint8_t mode) {
        auto* packet = Allocate<ResourceScopePacket>(recorder, GpuPacketType::kResourceScope);
        ASSERT_NE(packet, nullptr);
        packet->mode = mode;
        packet->resource = buffer->Implementation();
        ASSERT_NE(recorder->PushPacket(packet), nullptr);
    };
    uint64_t key = 0;
    for (uint32_t step = 0; step < 7; ++step) {
        recorder->SetSortKey(key++);
        if (step % 2 == 0)
            ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
        else if (step == 1) {
            scope(kPacketModeBegin);
            scope(kPacketModeBegin);
        } else {
            scope(kPacketModeEnd);
        }
    }
    device->MidFrame();
    device->EndFrame();
    device->BeginFrame();
    device->MidFrame();
    const std::vector<host::gpu::RecordedBatch> lists = TranslatedLists(8);
    device->EndFrame();
    Frame();

    EXPECT_EQ(ValidatorErrors(), 0u);
    // Which dispatches were followed by a UAV barrier on the buffer.
    std::vector<bool> followed;
    for (const host::gpu::RecordedBatch& list : lists)
        for (size_t c = 0; c < list.commands.size(); ++c) {
            const host::gpu::RecordedCommand& command = list.commands[c];
            if (command.kind != host::gpu::CommandKind::kDraw)
                continue;
            bool barrier = false;
            if (c + 1 < list.commands.size() && list.commands[c + 1].kind == host::gpu::CommandKind::kResourceBarrier) {
                const host::gpu::RecordedCommand& next = list.commands[c + 1];
                for (uint32_t b = 0; b < next.count; ++b) {
                    const host::gpu::ResourceBarrier& entry = list.barriers[next.first + b];
                    barrier = barrier || (entry.type == host::gpu::BarrierType::kUav && entry.resource == native);
                }
            }
            followed.push_back(barrier);
        }
    EXPECT_EQ(followed, (std::vector<bool>{true, false, false, true}));
}

TEST_F(BuiltInPassTest, AUavCounterIsLoadedOnceFromItsRecordAndSavedBackWhenItsSetIsLeft)
{
    ShaderHandle* shader = UavShader();
    ASSERT_NE(shader, nullptr);
    GpuResource* buffer = Buffer(256, 4);
    ASSERT_NE(buffer, nullptr);
    GpuView* uav = Keep(CreateUnorderedAccessView(buffer, GpuViewDesc::Buffer(0, 0, 64)));
    ASSERT_NE(uav, nullptr);
    RenderTargetSet* set = UavSet(uav);
    GpuResource* other = Buffer(256, 4);
    ASSERT_NE(other, nullptr);
    GpuView* otherUav = Keep(CreateUnorderedAccessView(other, GpuViewDesc::Buffer(0, 0, 64)));
    RenderTargetSet* otherSet = UavSet(otherUav);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(otherSet, nullptr);
    host::gpu::Resource* native = NativeOf(buffer);
    Frame();

    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    auto* counter = static_cast<uint32_t*>(recorder->AllocateUploadMemory(16, 16));
    ASSERT_NE(counter, nullptr);
    *counter = 0x12345;
    ConstantBufferDescriptor source;
    source.address = reinterpret_cast<uintptr_t>(counter);
    source.size = 4;
    source.kind = 1;
    GpuDescriptorData record;
    std::memcpy(record.bytes, &source, sizeof(source));
    const GpuDescriptorData* records[1] = {&record};
    GpuDescriptorData none;
    const GpuDescriptorData* noRecords[1] = {&none};
    RecorderState& state = recorder->State();
    state.stages[kShaderStageCompute] = shader;
    // Two dispatches with the counter's set, then one with another set.
    state.SetRenderTargetLayout(set->Layout(), records, 1);
    recorder->SetSortKey(0);
    ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
    recorder->SetSortKey(1);
    ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
    state.SetRenderTargetLayout(otherSet->Layout(), noRecords, 1);
    recorder->SetSortKey(2);
    ASSERT_NE(recorder->Dispatch(1, 1, 1, 0), nullptr);
    device->MidFrame();
    device->EndFrame();
    device->BeginFrame();
    device->MidFrame();
    const std::vector<host::gpu::RecordedBatch> lists = TranslatedLists(8);
    device->EndFrame();
    Frame();

    EXPECT_EQ(ValidatorErrors(), 0u);
    uint32_t loads = 0;
    uint32_t saves = 0;
    for (const host::gpu::RecordedBatch& list : lists)
        for (const host::gpu::RecordedCommand& command : list.commands) {
            if (command.kind != host::gpu::CommandKind::kCopyBufferRegion || command.size != 4)
                continue;
            loads += command.destination == native && command.destinationOffset == 0 ? 1 : 0;
            saves += command.source == native && command.sourceOffset == 0 ? 1 : 0;
        }
    EXPECT_EQ(loads, 1u) << "the second dispatch finds the counter loaded";
    EXPECT_EQ(saves, 1u) << "leaving the set saves it";
    uint32_t loaded = 0;
    std::memcpy(&loaded, native->Bytes(), 4);
    EXPECT_EQ(loaded, 0x12345u);
}

TEST_F(BuiltInPassTest, ADrawWithAShadingRateImageSetsTheRateAndTheImageInItsState)
{
    host::gpu::RegisterShaderKernel("pass.vertex", 1u << 0);
    host::gpu::RegisterShaderKernel("pass.pixel", 1u << 1);
    ShaderHandle* vertex = MakeTestShader(*device->GetBindingLayoutCache(), kShaderStageVertex,
                                          LayoutDescription(0, 0, 0, 0), nullptr, "pass.vertex");
    ShaderHandle* pixel = MakeTestShader(*device->GetBindingLayoutCache(), kShaderStagePixel,
                                         LayoutDescription(0, 0, 0, 0), nullptr, "pass.pixel", {}, 1);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    shaders.push_back(vertex);
    shaders.push_back(pixel);
    GpuResource* texture = Texture(16, 16, kRgba8, kGpuBindRenderTarget | kGpuBindShaderResource);
    GpuResource* rates = Texture(2, 2, DxgiToGpuFormat(host::gpu::kFormatR8Uint), kGpuBindShaderResource);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(rates, nullptr);
    GpuView* target = Keep(CreateRenderTargetView(texture, GpuViewDesc{kRgba8}));
    ASSERT_NE(target, nullptr);
    RenderTargetSetDesc setDesc;
    setDesc.viewportCount = 1;
    setDesc.colorCount = 1;
    RenderTargetSet* set = CreateRenderTargetSet(nullptr, &target, nullptr, setDesc);
    ASSERT_NE(set, nullptr);
    kept.push_back(set);
    Frame();

    // Rate 5 with combiners 1 and 2 (a second combiner stores the image).
    const uint32_t word = (5u << 6) | (2u << 3) | 1u;
    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    RecorderState& state = recorder->State();
    state.stages[kShaderStageVertex] = vertex;
    state.stages[kShaderStagePixel] = pixel;
    state.stateFlags = (state.stateFlags & ~0xFFFFFFFFu) | 3u | (5u << 12) | (word << 22);
    state.rasterizerWord = 0x23;
    state.shadingRateImage = rates->Implementation();
    state.SetRenderTargetLayout(set->Layout(), nullptr, 0);
    ASSERT_NE(recorder->DrawInstanced(3, 1), nullptr);
    device->MidFrame();
    device->EndFrame();
    device->BeginFrame();
    device->MidFrame();
    host::gpu::CommandList* list = device->GetCommandList(1);
    const uint32_t rate = list->ShadingRate();
    const host::gpu::Resource* image = list->ShadingRateImage();
    // Worker 0's first use of the image is handed off to list 0.
    const std::vector<host::gpu::RecordedBatch> lists = TranslatedLists(2);
    device->EndFrame();
    Frame();

    EXPECT_EQ(ValidatorErrors(), 0u);
    EXPECT_EQ(Trace().Draws(), 1u);
    EXPECT_EQ(rate, 5u);
    EXPECT_EQ(image, NativeOf(rates));
    bool toSource = false;
    for (const host::gpu::RecordedBatch& batch : lists)
        for (const host::gpu::ResourceBarrier& barrier : batch.barriers)
            toSource = toSource || (barrier.resource == NativeOf(rates) &&
                                    barrier.stateAfter == host::gpu::kStateShadingRateSource);
    EXPECT_TRUE(toSource) << "the image is moved into the shading-rate source state";
}

TEST_F(BuiltInPassTest, APredicationOnAnEndedQueryResolvesItFirstAndSkipsThePredicatedWork)
{
    GpuObject* query = CreateGpuQuery({GpuQueryDesc::kBinaryOcclusion});
    ASSERT_NE(query, nullptr);
    kept.push_back(query);
    GpuResource* texture = Texture(16, 16, kRgba8, kGpuBindRenderTarget | kGpuBindShaderResource);
    ASSERT_NE(texture, nullptr);
    GpuView* target = Keep(CreateRenderTargetView(texture, GpuViewDesc{kRgba8}));
    ASSERT_NE(target, nullptr);
    Frame();

    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    auto queryPacket = [&](uint8_t mode) {
        auto* packet = Allocate<QueryPacket>(recorder, GpuPacketType::kQuery);
        ASSERT_NE(packet, nullptr);
        packet->mode = mode;
        packet->query = query;
        ASSERT_NE(recorder->PushPacket(packet), nullptr);
    };
    recorder->SetSortKey(0);
    queryPacket(kPacketModeBegin);
    queryPacket(kPacketModeEnd);
    recorder->SetSortKey(1);
    // Condition 1: the work is skipped when the query saw nothing.
    const PacketEntry* opened = recorder->BeginPredication(query, 1);
    ASSERT_NE(opened, nullptr);
    auto* clear = Allocate<ClearRenderTargetPacket>(recorder, GpuPacketType::kClearRenderTarget);
    ASSERT_NE(clear, nullptr);
    clear->view = target;
    clear->color[0] = clear->color[3] = 1.0f;
    ASSERT_NE(recorder->PushPacket(clear), nullptr);
    ASSERT_NE(recorder->EndPredication(opened), nullptr);
    device->MidFrame();
    device->EndFrame();
    device->BeginFrame();
    device->MidFrame();
    const host::gpu::RecordedBatch list = device->GetCommandList(1)->Snapshot();
    device->EndFrame();
    Frame();

    EXPECT_EQ(ValidatorErrors(), 0u);
    std::vector<host::gpu::CommandKind> kinds;
    for (const host::gpu::RecordedCommand& command : list.commands)
        if (command.kind == host::gpu::CommandKind::kBeginQuery || command.kind == host::gpu::CommandKind::kEndQuery ||
            command.kind == host::gpu::CommandKind::kResolveQueryData ||
            command.kind == host::gpu::CommandKind::kSetPredication)
            kinds.push_back(command.kind);
    using K = host::gpu::CommandKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::kBeginQuery, K::kEndQuery, K::kResolveQueryData, K::kSetPredication,
                                     K::kSetPredication}));
    // Nothing was drawn inside the query: its result is 0 and the predicated clear is skipped.
    EXPECT_EQ(Texel(texture, 3, 3), 0.0f);
    EXPECT_EQ(Trace().PredicatedSkips(), 1u);
}

TEST_F(BuiltInPassTest, TheFeedbackPassMarksTheRecordsOfTheSlotsWhoseBitsAreSet)
{
    constexpr uint32_t kTableBytes = BindlessDescriptorTable::kSlotTableBytes;
    GpuResource* table = Buffer(kTableBytes, 0, 1);
    GpuResource* slots = Buffer(2048, 0, 1);
    GpuResource* records = Buffer(1024, 0, 1);
    for (GpuResource* buffer : {table, slots, records})
        ASSERT_NE(buffer, nullptr);
    const GpuFormat r32 = 0x40150;
    GpuView* tableView = Keep(CreateShaderResourceView(table, GpuViewDesc::Buffer(r32, 0, kTableBytes / 4, 1)));
    GpuView* slotView = Keep(CreateUnorderedAccessView(slots, GpuViewDesc::Buffer(r32, 0, 512, 1)));
    GpuView* recordView = Keep(CreateUnorderedAccessView(records, GpuViewDesc::Buffer(r32, 0, 256, 1)));
    for (GpuView* view : {tableView, slotView, recordView})
        ASSERT_NE(view, nullptr);
    // Slot 0 names record 5, slot 2 record 12, slot 3 record 5 again; every other slot none.
    std::memset(NativeOf(table)->Bytes(), 0xFF, kTableBytes);
    const int16_t named[4] = {5, -1, 12, 5};
    std::memcpy(NativeOf(table)->Bytes(), named, sizeof(named));
    // Bits left from before the frame are cleared at its start.
    std::memset(NativeOf(slots)->Bytes(), 0xFF, 2048);
    std::memset(NativeOf(records)->Bytes(), 0xFF, 1024);
    for (uint32_t worker = 0; worker < device->GetRenderWorkerCount(); ++worker)
        device->GetRenderWorkerContext(worker)->NativeContext()->SetFeedbackViews(tableView, slotView, recordView);

    // Within the frame slots 0 to 3 of every 32 get their bits. The frame's lists are submitted
    // at the next frame's end; the one after would clear the bits again.
    device->BeginFrame();
    GpuCommandList* recorder = device->GetRecorder(0);
    auto* mark = Allocate<ClearUavUintPacket>(recorder, GpuPacketType::kClearUavUint);
    ASSERT_NE(mark, nullptr);
    mark->view = slotView;
    mark->values[0] = mark->values[1] = mark->values[2] = mark->values[3] = 0xF;
    ASSERT_NE(recorder->PushPacket(mark), nullptr);
    device->MidFrame();
    device->EndFrame();
    Frame();

    // The workers are idle between a middle step and the frame's end: the contexts give the
    // views up before the test releases them.
    device->BeginFrame();
    device->MidFrame();
    const std::vector<uint8_t> marked(NativeOf(records)->Bytes(), NativeOf(records)->Bytes() + 1024);
    for (uint32_t worker = 0; worker < device->GetRenderWorkerCount(); ++worker)
        device->GetRenderWorkerContext(worker)->NativeContext()->SetFeedbackViews(nullptr, nullptr, nullptr);
    device->EndFrame();

    EXPECT_EQ(ValidatorErrors(), 0u);
    std::vector<uint8_t> expected(1024, 0);
    expected[0] = 1u << 5;
    expected[1] = 1u << 4;
    EXPECT_EQ(marked, expected);
}

}  // namespace built_in_pass_test
