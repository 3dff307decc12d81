#include "host/dstorage/DestinationWrite.h"

#include "host/gpu/DxgiFormat.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace host::dstorage;
using host::gpu::Resource;

namespace {

class DestinationWriteTest : public host::gpu::testing::DeviceFixture {
protected:
    // The byte at (x, y) of a subresource in the device's own layout.
    static uint8_t At(Resource* r, uint32_t sub, uint32_t row, uint32_t byte)
    {
        const auto& layout = r->Layout(sub);
        return r->Bytes()[layout.offset + uint64_t{row} * layout.rowPitch + byte];
    }
};

}  // namespace

TEST_F(DestinationWriteTest, BufferLandsAtItsOffsetAndNeverOutsideTheResource)
{
    Resource* buffer = MakeResource(BufferDesc(64));
    const std::vector<uint8_t> data{1, 2, 3, 4};
    Destination d;
    d.buffer = {buffer, 10, 4};
    EXPECT_EQ(GpuDestinationSize(DestinationType::kBuffer, d), 4u);
    ASSERT_EQ(WriteToGpuDestination(DestinationType::kBuffer, d, data.data(), data.size()), kOk);
    EXPECT_EQ(buffer->Bytes()[10], 1);
    EXPECT_EQ(buffer->Bytes()[13], 4);
    EXPECT_EQ(buffer->Bytes()[14], 0);
    d.buffer = {buffer, 62, 4};
    EXPECT_EQ(WriteToGpuDestination(DestinationType::kBuffer, d, data.data(), data.size()), kInvalidArg);
    d.buffer = {buffer, 0, 8};
    EXPECT_EQ(WriteToGpuDestination(DestinationType::kBuffer, d, data.data(), data.size()), kInvalidArg)
        << "the data must cover the destination";
}

TEST_F(DestinationWriteTest, TextureRegionRowsComeAtA256BytePitch)
{
    Resource* texture = MakeResource(Texture2DDesc(16, 8, host::gpu::kFormatR8G8B8A8Unorm));
    Destination d;
    d.region.resource = texture;
    d.region.subresource = 0;
    d.region.box = {2, 1, 0, 5, 4, 1};  // 3 x 3 texels at (2, 1)
    const uint64_t size = GpuDestinationSize(DestinationType::kTextureRegion, d);
    EXPECT_EQ(size, 256u * 2 + 12);
    std::vector<uint8_t> data(size, 0);
    for (int row = 0; row < 3; ++row)
        for (int b = 0; b < 12; ++b) data[row * 256 + b] = static_cast<uint8_t>(row * 16 + b + 1);
    ASSERT_EQ(WriteToGpuDestination(DestinationType::kTextureRegion, d, data.data(), data.size()), kOk);
    EXPECT_EQ(At(texture, 0, 1, 8), 1);
    EXPECT_EQ(At(texture, 0, 3, 8 + 11), 2 * 16 + 12);
    EXPECT_EQ(At(texture, 0, 1, 7), 0) << "left of the box stays untouched";
    EXPECT_EQ(At(texture, 0, 4, 8), 0) << "below the box stays untouched";
    d.region.box = {0, 0, 0, 17, 1, 1};
    EXPECT_EQ(WriteToGpuDestination(DestinationType::kTextureRegion, d, data.data(), data.size()), kInvalidArg);
}

TEST_F(DestinationWriteTest, BlockCompressedRegionsCountInBlocks)
{
    Resource* texture = MakeResource(Texture2DDesc(16, 16, host::gpu::kFormatBc1Unorm));
    Destination d;
    d.region.resource = texture;
    d.region.box = {4, 8, 0, 12, 16, 1};  // 2 x 2 blocks of 8 bytes
    EXPECT_EQ(GpuDestinationSize(DestinationType::kTextureRegion, d), 256u + 16);
    std::vector<uint8_t> data(256 + 16, 7);
    ASSERT_EQ(WriteToGpuDestination(DestinationType::kTextureRegion, d, data.data(), data.size()), kOk);
    EXPECT_EQ(At(texture, 0, 2, 8), 7);
    EXPECT_EQ(At(texture, 0, 3, 23), 7);
    EXPECT_EQ(At(texture, 0, 2, 24), 0);
    d.region.box = {2, 0, 0, 6, 4, 1};
    EXPECT_EQ(WriteToGpuDestination(DestinationType::kTextureRegion, d, data.data(), data.size()), kInvalidArg)
        << "a box must start on a block";
}

TEST_F(DestinationWriteTest, MultipleSubresourcesFollowThePlacedFootprints)
{
    Resource* texture = MakeResource(Texture2DDesc(8, 4, host::gpu::kFormatR8Unorm, 2));
    Destination d;
    d.subresources = {texture, 0};
    // Mip 0: 4 rows of 8 bytes at pitch 256 (1024 bytes); mip 1 placed at 1024: 2 rows of 4 bytes.
    const uint64_t size = GpuDestinationSize(DestinationType::kMultipleSubresources, d);
    EXPECT_EQ(size, 1024u + 256 + 4);
    std::vector<uint8_t> data(size, 0);
    data[3 * 256 + 7] = 9;
    data[1024 + 256 + 3] = 5;
    ASSERT_EQ(WriteToGpuDestination(DestinationType::kMultipleSubresources, d, data.data(), data.size()), kOk);
    EXPECT_EQ(At(texture, 0, 3, 7), 9);
    EXPECT_EQ(At(texture, 1, 1, 3), 5);
    EXPECT_EQ(WriteToGpuDestination(DestinationType::kMultipleSubresources, d, data.data(), size - 1), kInvalidArg);
}

TEST_F(DestinationWriteTest, TilesAreSixtyFourRowsOfKilobytes)
{
    Resource* texture = MakeResource(Texture2DDesc(512, 128, host::gpu::kFormatR8G8B8A8Unorm));  // 2 x 2 tiles
    Destination d;
    d.tiles.resource = texture;
    d.tiles.coordinate = {1, 0, 0, 0};
    d.tiles.size.tileCount = 2;
    std::vector<uint8_t> data(2 * 0x10000);
    data[0] = 1;                  // tile (1, 0), row 0, byte 0
    data[0x10000 + 63 * 1024 + 1023] = 2;  // tile (0, 1), row 63, last byte
    ASSERT_EQ(WriteToGpuDestination(DestinationType::kTiles, d, data.data(), data.size()), kOk);
    EXPECT_EQ(At(texture, 0, 0, 1024), 1);
    EXPECT_EQ(At(texture, 0, 127, 1023), 2);
    d.tiles.size.tileCount = 4;  // runs past the last tile of the only subresource
    data.resize(4 * 0x10000);
    EXPECT_EQ(WriteToGpuDestination(DestinationType::kTiles, d, data.data(), data.size()), kInvalidArg);
}
