#include "render/tests/RendererFixture.h"

#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"
#include "render/core/NoiseTableData.h"
#include "render/core/NoiseTables.h"

#include <random>

namespace renderer_testing {
namespace {

class NoiseTablesTest : public RendererFixture {
protected:
    // The bytes the GPU holds for `mip` of the texture behind `view`, row by row (`rowBytes` each).
    std::vector<uint8_t> GpuBytes(GpuView* view, uint32_t mip, uint32_t rowBytes, uint32_t rows)
    {
        auto* impl = static_cast<GpuTextureImpl*>(view->Resource()->Implementation());
        host::gpu::Resource* native = impl->NativeResource();
        const host::gpu::SubresourceLayout& layout = native->Layout(mip);
        std::vector<uint8_t> bytes;
        for (uint32_t row = 0; row < rows; ++row) {
            const uint8_t* start = native->Bytes() + layout.offset + uint64_t{row} * layout.rowPitch;
            bytes.insert(bytes.end(), start, start + rowBytes);
        }
        return bytes;
    }
};

TEST_F(NoiseTablesTest, TheTexturesHoldTheGeneratedBytesAfterUpload)
{
    Start(1);
    NoiseTables tables;
    ASSERT_TRUE(tables.Initialize(&background));
    while (!tables.IsDone())
        std::this_thread::yield();
    ASSERT_FALSE(tables.HasFailed());
    for (int frame = 0; frame < 2; ++frame) {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    ASSERT_TRUE(device->GetNativeDevice()->GetScheduler().WaitIdle());

    std::vector<uint8_t> white(32 * 32);
    std::mt19937 reference(0);
    for (uint8_t& texel : white)
        texel = static_cast<uint8_t>(reference() & 0xFF);
    EXPECT_EQ(GpuBytes(tables.GetView(0), 0, 32, 32), white);
    EXPECT_EQ(GpuBytes(tables.GetView(1), 0, 4, 4), std::vector<uint8_t>(noise::kBlueNoise, noise::kBlueNoise + 16));
    const std::vector<std::vector<uint8_t>> levels = noise::MakeValueNoise();
    for (uint32_t mip : {0u, 3u, 8u}) {
        const uint32_t size = 256 >> mip;
        EXPECT_EQ(GpuBytes(tables.GetView(4), mip, size * 2, size), levels[mip]) << mip;
        std::vector<uint8_t> channel0(size * size);
        for (uint32_t i = 0; i < size * size; ++i)
            channel0[i] = levels[mip][i * 2];
        EXPECT_EQ(GpuBytes(tables.GetView(3), mip, size, size), channel0) << mip;
    }
    EXPECT_NE(tables.GetConstantBuffer(2), nullptr);
    EXPECT_NE(tables.GetView(2), nullptr) << "the Poisson kernels";
    EXPECT_NE(tables.GetSlotId(NoiseTables::kTable0), 0xFFFFu);
    tables.Release();
}

TEST_F(NoiseTablesTest, TheFrameIndexRestartsAfterAResetRequest)
{
    Start(1);
    NoiseTables tables;
    tables.AdvanceFrameIndex();
    tables.AdvanceFrameIndex();
    EXPECT_EQ(tables.GetFrameIndex(), 2u);
    tables.RequestReset();
    tables.AdvanceFrameIndex();
    EXPECT_EQ(tables.GetFrameIndex(), 1u);
    tables.AdvanceFrameIndex();
    EXPECT_EQ(tables.GetFrameIndex(), 2u);
    for (int i = 0; i < 14; ++i)
        tables.AdvanceFrameIndex();
    EXPECT_EQ(tables.GetFrameIndex(), 0u) << "modulo 16";
}

}  // namespace
}  // namespace renderer_testing
