#include "host/gpu/DxgiFormat.h"
#include "host/gpu/TexelAccess.h"
#include "host/gpu/testing/DeviceFixture.h"
#include "host/upscale/BilinearScale.h"
#include "host/upscale/FsrFake.h"
#include "host/upscale/ModuleTables.h"
#include "host/upscale/SdkCallLog.h"
#include "host/upscale/XessFake.h"

namespace host::upscale {
namespace {

using host::gpu::CommandList;
using host::gpu::Resource;

class UpscalerFakesTest : public host::gpu::testing::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ResetFsrFake();
        ResetXessFake();
        CallLog().Clear();
    }

    // A 4 x 4 float texture whose top-left 2 x 2 texels are 0, 1 / 2, 3 in every channel (the
    // rest 9, which a scale of the 2 x 2 render area must never read).
    Resource* RenderedInput()
    {
        Resource* input = MakeResource(Texture2DDesc(4, 4, host::gpu::kFormatR32G32B32A32Float));
        const host::gpu::TexelSurface surface = host::gpu::SurfaceOf(input, 0, 0);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const float v = x < 2 && y < 2 ? static_cast<float>(y * 2 + x) : 9.0f;
                const float texel[4] = {v, v, v, v};
                surface.Store(x, y, texel);
            }
        return input;
    }

    float Read(Resource* resource, uint32_t x, uint32_t y)
    {
        float texel[4] = {};
        host::gpu::SurfaceOf(resource, 0, 0).Load(x, y, texel);
        return texel[0];
    }
};

TEST_F(UpscalerFakesTest, TheBilinearScaleRunsOnTheQueueOverTheRenderArea)
{
    Resource* input = RenderedInput();
    Resource* output = MakeResource(Texture2DDesc(4, 4, host::gpu::kFormatR32G32B32A32Float));
    CommandList* list = OpenList();
    ASSERT_TRUE(RecordBilinearScale(list, input, 2, 2, output));
    EXPECT_EQ(Read(output, 3, 3), 0.0f) << "nothing runs before the queue does";
    CloseAndExecute(direct, list);
    Finish(direct);

    EXPECT_FLOAT_EQ(Read(output, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(Read(output, 3, 0), 1.0f);
    EXPECT_FLOAT_EQ(Read(output, 0, 3), 2.0f);
    EXPECT_FLOAT_EQ(Read(output, 3, 3), 3.0f);
    EXPECT_FLOAT_EQ(Read(output, 1, 1), 0.75f) << "a quarter of the way between all four";
    EXPECT_FALSE(RecordBilinearScale(list, nullptr, 2, 2, output));
}

TEST_F(UpscalerFakesTest, TheUpscalingLibraryRunsOnlyAnInitialisedContext)
{
    const ModuleTable table = XessModuleTable();
    auto find = [&](const char* name) {
        for (size_t i = 0; i < table.count; ++i)
            if (std::string(table.entries[i].name) == name)
                return table.entries[i].function;
        return static_cast<void*>(nullptr);
    };
    auto create = reinterpret_cast<xess::CreateContextFn>(find("xessD3D12CreateContext"));
    auto init = reinterpret_cast<xess::InitFn>(find("xessD3D12Init"));
    auto execute = reinterpret_cast<xess::ExecuteFn>(find("xessD3D12Execute"));
    auto destroy = reinterpret_cast<xess::DestroyContextFn>(find("xessDestroyContext"));
    ASSERT_TRUE(create && init && execute && destroy);

    xess::Context context = 0;
    ASSERT_EQ(create(device, &context), xess::kOk);
    Resource* input = RenderedInput();
    Resource* output = MakeResource(Texture2DDesc(4, 4, host::gpu::kFormatR32G32B32A32Float));
    xess::ExecuteParams params;
    params.color = input;
    params.output = output;
    params.inputWidth = params.inputHeight = 2;
    CommandList* list = OpenList();
    EXPECT_EQ(execute(context, list, params), xess::kErrorUninitialized);
    ASSERT_EQ(init(context, xess::InitParams{4, 4, 102, 0x02}), xess::kOk);
    EXPECT_EQ(execute(context, list, params), xess::kOk);
    CloseAndExecute(direct, list);
    Finish(direct);
    EXPECT_FLOAT_EQ(Read(output, 3, 3), 3.0f);
    EXPECT_EQ(destroy(context), xess::kOk);
    EXPECT_EQ(XessFake().liveContexts, 0u);
    EXPECT_EQ(CallLog().CallsOf("xessD3D12Init").front().values[3], 0x02);
}

}  // namespace
}  // namespace host::upscale
