#include "gpu/commands/GpuPackets.h"

#include <gtest/gtest.h>

namespace {

TEST(GpuPacketsTest, EveryFixedTypeAllocatesItsLayoutsSize)
{
    struct Case {
        GpuPacketType type;
        size_t layoutBytes;
    };
    const Case cases[] = {
        {GpuPacketType::kClearRenderTarget, sizeof(ClearRenderTargetPacket)},
        {GpuPacketType::kClearDepthStencil, sizeof(ClearDepthStencilPacket)},
        {GpuPacketType::kClearUavFloat, sizeof(ClearUavFloatPacket)},
        {GpuPacketType::kClearUavUint, sizeof(ClearUavUintPacket)},
        {GpuPacketType::kDraw, sizeof(DrawPacket)},
        {GpuPacketType::kDrawIndexed, sizeof(DrawIndexedPacket)},
        {GpuPacketType::kDrawInstanced, sizeof(DrawInstancedPacket)},
        {GpuPacketType::kDrawIndirect, sizeof(DrawIndirectPacket)},
        {GpuPacketType::kDrawIndexedInstanced, sizeof(DrawIndexedInstancedPacket)},
        {GpuPacketType::kDrawIndexedIndirect, sizeof(DrawIndirectPacket)},
        {GpuPacketType::kPresentWindow, sizeof(PresentWindowPacket)},
        {GpuPacketType::kQuery, sizeof(QueryPacket)},
        {GpuPacketType::kPredication, sizeof(PredicationPacket)},
        {GpuPacketType::kResourceScope, sizeof(ResourceScopePacket)},
        {GpuPacketType::kShadingRate, sizeof(ShadingRatePacket)},
        {GpuPacketType::kRegionTransfer, sizeof(RegionTransferPacket)},
        {GpuPacketType::kRegionTransferExplicit, sizeof(RegionTransferExplicitPacket)},
        {GpuPacketType::kCopyResource, sizeof(CopyResourcePacket)},
        {GpuPacketType::kCopyTextureRegion, sizeof(CopyTextureRegionPacket)},
        {GpuPacketType::kReadbackBuffer, sizeof(ReadbackBufferPacket)},
        {GpuPacketType::kReadbackTexture, sizeof(ReadbackTexturePacket)},
        {GpuPacketType::kReadbackWindow, sizeof(ReadbackWindowPacket)},
        {GpuPacketType::kResourceHint, sizeof(ResourceHintPacket)},
        {GpuPacketType::kResourceSizeHint, sizeof(ResourceSizeHintPacket)},
        {GpuPacketType::kCopyBufferRegion, sizeof(CopyBufferRegionPacket)},
        {GpuPacketType::kUpscale, sizeof(UpscalePacket)},
        {GpuPacketType::kUpscaleExternal, sizeof(UpscaleExternalPacket)},
        {GpuPacketType::kSplitPoint, sizeof(SplitPointPacket)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PacketBytes(c.type), c.layoutBytes) << PacketTypeNumber(c.type);
    // The variable-size types and the device's own ones have no fixed size.
    EXPECT_EQ(PacketBytes(GpuPacketType::kDispatch), 0u);
    EXPECT_EQ(PacketBytes(GpuPacketType::kCopyBufferRegions), 0u);
    EXPECT_EQ(PacketBytes(static_cast<GpuPacketType>(15)), 0u);
}

TEST(GpuPacketsTest, TheStateBlockIsFoundOnlyInDrawPackets)
{
    DrawIndexedPacket indexed{};
    indexed.type = 5;
    EXPECT_EQ(PacketStateBlock(&indexed), &indexed.state);
    DrawIndirectPacket indirect{};
    indirect.type = 7;
    EXPECT_EQ(PacketStateBlock(&indirect), &indirect.state);
    SplitPointPacket split{37, 0};
    EXPECT_EQ(PacketStateBlock(&split), nullptr);
    CopyBufferRegionsPacket regions{};
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(regions.Ranges()), reinterpret_cast<const uint8_t*>(&regions) + 24);
}

}  // namespace
