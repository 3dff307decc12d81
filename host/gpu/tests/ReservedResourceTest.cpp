#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Heap.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <cstring>

namespace host::gpu {
namespace {

ResourceDesc Reserved(ResourceDimension dimension, uint32_t width, uint32_t height, uint16_t depthOrArray,
                      uint16_t mips, uint32_t format)
{
    ResourceDesc desc;
    desc.dimension = dimension;
    desc.width = width;
    desc.height = height;
    desc.depthOrArraySize = depthOrArray;
    desc.mipLevels = mips;
    desc.format = format;
    desc.layout = TextureLayout::k64KbUndefinedSwizzle;
    return desc;
}

class ReservedResourceTest : public testing::DeviceFixture {
protected:
    Resource* MakeReserved(const ResourceDesc& desc)
    {
        Resource* resource = nullptr;
        EXPECT_EQ(device->CreateReservedResource(desc, kStateCommon, nullptr, &resource), kOk);
        return resource != nullptr ? Keep(resource) : nullptr;
    }
    Heap* MakeHeap(uint32_t tiles)
    {
        Heap* heap = nullptr;
        HeapDesc desc;
        desc.sizeInBytes = uint64_t{tiles} * kTileBytes;
        EXPECT_EQ(device->CreateHeap(desc, &heap), kOk);
        return Keep(heap);
    }
};

TEST_F(ReservedResourceTest, TilingFollowsTheStandardShapesAndPacksTheSmallMips)
{
    struct Case {
        ResourceDesc desc;
        TileShape shape;
        uint32_t standardMips, packedMips, packedTiles, mip0Width, mip0Height, mip0Depth, totalTiles;
    };
    const Case cases[] = {
        // 4-byte texels: 128 x 128 tiles; 512 x 256 with 4 mips: 4x2, 2x1, then 128 x 64 is packed.
        {Reserved(ResourceDimension::kTexture2D, 512, 256, 1, 4, kFormatR8G8B8A8Unorm), {128, 128, 1}, 2, 2, 1, 4, 2, 1,
         8 + 2 + 1},
        // 1-byte texels: 256 x 256; 8-byte blocks of BC1: 512 x 256 texels.
        {Reserved(ResourceDimension::kTexture2D, 256, 256, 1, 1, kFormatR8Unorm), {256, 256, 1}, 1, 0, 0, 1, 1, 1, 1},
        {Reserved(ResourceDimension::kTexture2D, 1024, 512, 1, 3, kFormatBc1Unorm), {512, 256, 1}, 2, 1, 1, 2, 2, 1,
         4 + 1 + 1},
        // Every mip smaller than a tile: nothing standard, one packed tile.
        {Reserved(ResourceDimension::kTexture2D, 64, 64, 1, 3, kFormatR8G8B8A8Unorm), {128, 128, 1}, 0, 3, 1, 0, 0, 0, 1},
        // Volumes of 4-byte texels: 32 x 32 x 16.
        {Reserved(ResourceDimension::kTexture3D, 64, 64, 32, 1, kFormatR32Float), {32, 32, 16}, 1, 0, 0, 2, 2, 2, 8},
        // Two slices of 16-byte texels (64 x 64 tiles), each with its own packed tile.
        {Reserved(ResourceDimension::kTexture2D, 64, 64, 2, 2, kFormatR32G32B32A32Float), {64, 64, 1}, 1, 1, 1, 1, 1, 1,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.desc.width) + " x " + ::testing::PrintToString(c.desc.height));
        Resource* resource = MakeReserved(c.desc);
        ASSERT_NE(resource, nullptr);
        uint32_t total = 0, count = 16;
        PackedMipInfo packed;
        TileShape shape;
        SubresourceTiling tilings[16];
        device->GetResourceTiling(resource, &total, &packed, &shape, &count, 0, tilings);
        EXPECT_EQ(shape.widthInTexels, c.shape.widthInTexels);
        EXPECT_EQ(shape.heightInTexels, c.shape.heightInTexels);
        EXPECT_EQ(shape.depthInTexels, c.shape.depthInTexels);
        EXPECT_EQ(packed.numStandardMips, c.standardMips);
        EXPECT_EQ(packed.numPackedMips, c.packedMips);
        EXPECT_EQ(packed.numTilesForPackedMips, c.packedTiles);
        EXPECT_EQ(total, c.totalTiles);
        EXPECT_EQ(count, resource->SubresourceCount());
        if (c.standardMips > 0) {
            EXPECT_EQ(tilings[0].widthInTiles, c.mip0Width);
            EXPECT_EQ(tilings[0].heightInTiles, c.mip0Height);
            EXPECT_EQ(tilings[0].depthInTiles, c.mip0Depth);
        } else {
            EXPECT_EQ(tilings[0].startTileIndexInOverallResource, kPackedMipTiling);
        }
    }
}

TEST_F(ReservedResourceTest, LayoutsAndFormatsThatCannotBeTiledAreRefused)
{
    ResourceDesc rowMajor = Reserved(ResourceDimension::kTexture2D, 256, 256, 1, 1, kFormatR8G8B8A8Unorm);
    rowMajor.layout = TextureLayout::kUnknown;
    const ResourceDesc wide = Reserved(ResourceDimension::kTexture2D, 256, 256, 1, 1, kFormatR32G32B32Float);
    for (const ResourceDesc& desc : {rowMajor, wide}) {
        Resource* resource = nullptr;
        EXPECT_EQ(device->CreateReservedResource(desc, kStateCommon, nullptr, &resource), kInvalidArg);
        EXPECT_EQ(resource, nullptr);
    }
    EXPECT_EQ(device->GetValidator().TakeErrors().size(), 2u);
    device->Faults().FailCreate(CreateCall::kReservedResource);
    Resource* resource = nullptr;
    EXPECT_EQ(device->CreateReservedResource(Reserved(ResourceDimension::kTexture2D, 256, 256, 1, 1,
                                                      kFormatR8G8B8A8Unorm),
                                             kStateCommon, nullptr, &resource),
              kOutOfMemory);
}

TEST_F(ReservedResourceTest, MappingsFillTheTileTableInQueueOrderAndNullTilesReadAsZero)
{
    // 256 x 256 RGBA8 with 2 mips: mip 0 is 2 x 2 tiles (0-3), mip 1 one tile (4), no packed mips.
    Resource* texture = MakeReserved(Reserved(ResourceDimension::kTexture2D, 256, 256, 1, 2, kFormatR8G8B8A8Unorm));
    Heap* heap = MakeHeap(8);
    ASSERT_NE(texture, nullptr);
    for (uint32_t tile = 0; tile < 5; ++tile)
        EXPECT_EQ(texture->MappedTile(tile), Resource::kUnmappedTile);

    // Mip 0 to heap tiles 4-7, mip 1 reusing heap tile 2 for its one tile.
    const TiledResourceCoordinate at[2] = {{0, 0, 0, 0}, {0, 0, 0, 1}};
    const TileRegionSize sizes[2] = {{4, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    const uint32_t flags[2] = {0, kTileRangeReuseSingleTile};
    const uint32_t starts[2] = {4, 2};
    const uint32_t counts[2] = {4, 1};
    direct->UpdateTileMappings(texture, 2, at, sizes, heap, 2, flags, starts, counts, 0);
    Finish(direct);
    for (uint32_t tile = 0; tile < 4; ++tile) {
        EXPECT_EQ(texture->MappedTile(tile), 4 + tile);
        EXPECT_EQ(texture->MappedHeap(tile), heap);
    }
    EXPECT_EQ(texture->MappedTile(4), 2);

    // Tile (1, 1) of mip 0 goes to the null tile: its 128 x 128 texels read as zero, the others stay.
    std::memset(texture->Bytes(), 0xAB, texture->ByteSize());
    const TiledResourceCoordinate corner = {1, 1, 0, 0};
    const uint32_t nullFlag = kTileRangeNull;
    direct->UpdateTileMappings(texture, 1, &corner, nullptr, heap, 1, &nullFlag, nullptr, nullptr, 0);
    Finish(direct);
    EXPECT_EQ(texture->MappedTile(3), Resource::kUnmappedTile);
    EXPECT_EQ(texture->MappedTile(2), 6);
    const SubresourceLayout& mip0 = texture->Layout(0);
    const auto texel = [&](uint32_t x, uint32_t y) { return texture->Bytes()[mip0.offset + y * mip0.rowPitch + x * 4]; };
    EXPECT_EQ(texel(128, 128), 0);
    EXPECT_EQ(texel(255, 255), 0);
    EXPECT_EQ(texel(127, 128), 0xAB);
    EXPECT_EQ(texel(128, 127), 0xAB);
    EXPECT_EQ(texture->Bytes()[texture->Layout(1).offset], 0xAB);
}

TEST_F(ReservedResourceTest, MappingPastTheHeapIsReportedAndLeftOut)
{
    Resource* texture = MakeReserved(Reserved(ResourceDimension::kTexture2D, 128, 128, 1, 1, kFormatR8G8B8A8Unorm));
    Heap* heap = MakeHeap(2);
    const uint32_t start = 2;
    direct->UpdateTileMappings(texture, 1, nullptr, nullptr, heap, 1, nullptr, &start, nullptr, 0);
    Finish(direct);
    EXPECT_EQ(texture->MappedTile(0), Resource::kUnmappedTile);
    EXPECT_TRUE(testing::AnyErrorMentions(device->GetValidator().TakeErrors(), "past the end of its heap"));
}

}  // namespace
}  // namespace host::gpu
