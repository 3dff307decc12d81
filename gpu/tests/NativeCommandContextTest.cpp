#include "gpu/NativeCommandContext.h"
#include "gpu/commands/GpuPackets.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/Device.h"

#include <gtest/gtest.h>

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

}  // namespace native_command_context_test
