#include "gpu/NativeCommandContext.h"
#include "gpu/ShaderVisibleDescriptorAllocator.h"
#include "gpu/commands/GpuPackets.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace native_command_context_test {

using namespace host::gpu;

TEST(NativeCommandContextTest, AVertexStreamAtOrPastItsBufferEndHasNoView)
{
    struct Case {
        uint32_t offset;
        bool made;
        uint32_t size;
    };
    const Case cases[] = {{0, true, 256}, {255, true, 1}, {256, false, 0}, {4096, false, 0}};
    for (const Case& c : cases) {
        VertexBufferView view{7, 7, 7};
        EXPECT_EQ(MakeVertexStreamView(0x10000, 256, c.offset, 16, &view), c.made) << c.offset;
        if (c.made) {
            EXPECT_EQ(view.gpuAddress, 0x10000u + c.offset);
            EXPECT_EQ(view.size, c.size);
            EXPECT_EQ(view.stride, 16u);
        }
    }
}

class NativeCommandContextFixture : public ::testing::Test {
protected:
    NativeCommandContextFixture()
    {
        device = Device::Create();
        EXPECT_EQ(device->CreateCommandAllocator(CommandListType::kDirect, &allocator), kOk);
        EXPECT_EQ(device->CreateCommandList(0, CommandListType::kDirect, allocator, nullptr, &list), kOk);
        EXPECT_TRUE(context.Initialize(0, upload.data(), static_cast<uint32_t>(upload.size())));
        EXPECT_TRUE(descriptors.Initialize(device, 1, 16385));
        descriptors.BeginFrame(0, 0);
        context.SetDescriptorAllocator(&descriptors);
        EXPECT_TRUE(context.Attach(device, list, {&CountReport, &reports}));
    }
    ~NativeCommandContextFixture() override
    {
        context.Shutdown();
        list->Close();
        list->Release();
        allocator->Release();
        device->Release();
    }
    static void CountReport(void* counter, int32_t) { ++*static_cast<int*>(counter); }

    Device* device = nullptr;
    CommandAllocator* allocator = nullptr;
    CommandList* list = nullptr;
    std::vector<uint8_t> upload = std::vector<uint8_t>(4096);
    ShaderVisibleDescriptorAllocator descriptors;
    NativeCommandContext context;
    int reports = 0;
};

TEST_F(NativeCommandContextFixture, DrawsAndDispatchesWithoutAPipelineAreSkipped)
{
    TranslationFrame frame;
    ASSERT_TRUE(context.BeginCommandList(frame));
    context.ResetState();
    DrawPacket draw{};
    draw.type = 4;
    draw.vertexCount = 3;
    context.Draw(draw);
    context.Draw(draw);
    DispatchPacket dispatch{};
    dispatch.type = 13;
    dispatch.x = dispatch.y = dispatch.z = 1;
    context.SetComputeShader(nullptr);
    context.Dispatch(dispatch);
    EXPECT_EQ(context.SkippedForPipeline(), 3u);
    EXPECT_EQ(reports, 0) << "a missing pipeline is no device error";
    EXPECT_EQ(list->RecordedCommandCount(), 0u) << "nothing reached the native list";
    EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
}

TEST_F(NativeCommandContextFixture, EveryListStartsWithTheDefaultValuesInInputSlot31)
{
    TranslationFrame frame;
    ASSERT_TRUE(context.BeginCommandList(frame));
    list->DrawInstanced(3, 1, 0, 0);
    const RecordedBatch batch = list->Snapshot();
    ASSERT_EQ(batch.draws.size(), 1u);
    const VertexBufferView& defaults = batch.states[batch.draws[0].state].vertexBuffers[31];
    EXPECT_NE(defaults.gpuAddress, 0u);
    EXPECT_EQ(defaults.size, 64u);
    EXPECT_EQ(defaults.stride, 0u) << "every vertex reads the same values";
    EXPECT_EQ(reports, 0);
}

TEST_F(NativeCommandContextFixture, TheShadingRateReachesTheListOnlyWhereTheDeviceOffersIt)
{
    // Rate 5 in bits 6-9, combiners 2 and 1 in bits 0-2 and 3-5.
    const uint32_t word = (5u << 6) | (1u << 3) | 2u;
    TranslationFrame frame;
    ASSERT_TRUE(context.BeginCommandList(frame));
    context.SetShadingRate(word, 0);
    EXPECT_EQ(list->ShadingRate(), 0u) << "without variable-rate shading nothing is sent";
    context.SetShadingRateSupport(true, true);
    ASSERT_TRUE(context.BeginCommandList(frame));
    context.SetShadingRate(word, 0);
    EXPECT_EQ(list->ShadingRate(), 5u);
    EXPECT_EQ(list->ShadingRateImage(), nullptr);
    context.SetShadingRate(3u << 6, 0);
    EXPECT_EQ(list->ShadingRate(), 3u);
    EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
}

TEST_F(NativeCommandContextFixture, FixedFunctionWordsAreKeptWithoutTheirPerDrawBits)
{
    context.SetPrimitiveTopology(6);
    EXPECT_EQ(context.Block().topology, 6u);
    context.SetShaderStageMask(3);
    EXPECT_EQ(context.Block().stageMask, 3u);
    context.SetDepthStencilState(0xFFFF00001C001FE3ull | (1ull << 32));
    EXPECT_EQ(context.Block().depthStencilWord, 0xFFFF00001C000003ull) << "bits 5-12 and 32 are never kept";
    context.SetRasterizerState(0xE027);
    EXPECT_EQ(context.Block().rasterizerWord, 0x27u);
}

TEST(NativeCommandContextTest, MipChainsArePlannedInPassesOfUpToFour)
{
    struct Case {
        uint32_t requested, available, width, height;
        std::vector<uint32_t> passes;
    };
    const Case cases[] = {
        {6, 6, 64, 64, {2, 4}},
        {8, 8, 256, 256, {4, 4}},
        {9, 12, 512, 512, {1, 4, 4}},
        {12, 3, 1024, 1024, {3}},       // only three mips below the source
        {12, 12, 1024, 8, {3}},         // the smaller side allows three halvings
        {0, 4, 16, 16, {}},
    };
    for (const Case& c : cases) {
        uint32_t passes[8] = {};
        const uint32_t count = PlanMipPasses(c.requested, c.available, c.width, c.height, passes);
        EXPECT_EQ(std::vector<uint32_t>(passes, passes + count), c.passes) << c.requested << " of " << c.width;
    }
}

TEST_F(NativeCommandContextFixture, MipChainsOfSixAndEightMipsGetExactPixels)
{
    CommandQueue* queue = nullptr;
    Fence* fence = nullptr;
    ASSERT_EQ(device->CreateCommandQueue({CommandListType::kDirect, 0, 0, 0}, &queue), kOk);
    ASSERT_EQ(device->CreateFence(0, 0, &fence), kOk);
    struct Case {
        uint32_t size;
        uint16_t levels;
        uint32_t mips;
        std::vector<uint32_t> passes;
    };
    const Case cases[] = {{64, 7, 6, {2, 4}}, {256, 9, 8, {4, 4}}};
    uint64_t fenceValue = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ResourceDesc desc;
        desc.dimension = ResourceDimension::kTexture2D;
        desc.width = c.size;
        desc.height = c.size;
        desc.mipLevels = c.levels;
        desc.format = kFormatR32G32B32A32Float;
        desc.flags = kResourceFlagAllowUnorderedAccess;
        Resource* texture = nullptr;
        ASSERT_EQ(device->CreateCommittedResource(HeapType::kDefault, desc, kStateCommon, nullptr, &texture), kOk);
        // The reference chain, each texel the mean of the four below it.
        std::vector<std::vector<float>> reference(c.levels);
        reference[0].resize(size_t{c.size} * c.size * 4);
        for (uint32_t i = 0; i < reference[0].size(); ++i)
            reference[0][i] = static_cast<float>((i * 7919u) % 251u);
        for (uint32_t m = 1; m <= c.mips; ++m) {
            const uint32_t below = c.size >> (m - 1), side = c.size >> m;
            reference[m].resize(size_t{side} * side * 4);
            for (uint32_t y = 0; y < side; ++y)
                for (uint32_t x = 0; x < side; ++x)
                    for (uint32_t ch = 0; ch < 4; ++ch) {
                        float sum = 0;
                        for (uint32_t corner = 0; corner < 4; ++corner)
                            sum += reference[m - 1][((2 * y + (corner >> 1)) * below + 2 * x + (corner & 1)) * 4 + ch];
                        reference[m][(y * side + x) * 4 + ch] = sum * 0.25f;
                    }
        }
        const SubresourceLayout& top = texture->Layout(0);
        for (uint32_t y = 0; y < c.size; ++y)
            std::memcpy(texture->Bytes() + top.offset + uint64_t{y} * top.rowPitch, &reference[0][size_t{y} * c.size * 4],
                        size_t{c.size} * 16);

        device->Trace().Clear();
        device->Trace().SetRecording(true);
        context.GenerateMips(texture, 0x26140, 0, c.mips, 1);
        ASSERT_EQ(list->Close(), kOk);
        queue->ExecuteCommandLists(1, &list);
        queue->Signal(fence, ++fenceValue);
        ASSERT_EQ(fence->SetEventOnCompletion(fenceValue, nullptr), kOk);
        ASSERT_EQ(allocator->Reset(), kOk);
        ASSERT_EQ(list->Reset(allocator, nullptr), kOk);

        std::vector<uint32_t> passes;
        for (const TraceEntry& entry : device->Trace().Take())
            passes.push_back(entry.constants.size() == 4 ? entry.constants[3] : 0);
        EXPECT_EQ(passes, c.passes);
        for (uint32_t m = 1; m <= c.mips; ++m) {
            const SubresourceLayout& layout = texture->Layout(m);
            const uint32_t side = c.size >> m;
            bool same = true;
            for (uint32_t y = 0; y < side && same; ++y)
                same = std::memcmp(texture->Bytes() + layout.offset + uint64_t{y} * layout.rowPitch,
                                   &reference[m][size_t{y} * side * 4], size_t{side} * 16) == 0;
            EXPECT_TRUE(same) << "mip " << m;
        }
        texture->Release();
    }
    EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
    queue->Release();
    fence->Release();
}

}  // namespace native_command_context_test
