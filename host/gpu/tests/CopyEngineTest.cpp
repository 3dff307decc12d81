#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Heap.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <cstring>

namespace host::gpu {
namespace {

using testing::AnyErrorMentions;

class CopyEngineTest : public testing::DeviceFixture {
protected:
    // Fills `size` bytes with a pattern that differs at every position modulo 251.
    static void Fill(uint8_t* bytes, uint64_t size, uint8_t seed)
    {
        for (uint64_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
    }

    uint8_t* Mapped(Resource* buffer)
    {
        void* data = nullptr;
        EXPECT_EQ(buffer->Map(0, nullptr, &data), kOk);
        return static_cast<uint8_t*>(data);
    }

    // Uploads every subresource of `texture` through placed footprints, reads it back the same way
    // and checks that each row arrived byte for byte and the pitch padding stayed untouched.
    void RoundTrip(const ResourceDesc& desc)
    {
        const uint32_t count = SubresourceCount(desc);
        std::vector<PlacedSubresourceFootprint> footprints(count);
        std::vector<uint32_t> rows(count);
        std::vector<uint64_t> rowSizes(count);
        uint64_t total = 0;
        device->GetCopyableFootprints(desc, 0, count, 0, footprints.data(), rows.data(), rowSizes.data(), &total);
        Resource* texture = MakeResource(desc, HeapType::kDefault, kStateCommon, "texture");
        Resource* upload = MakeResource(BufferDesc(total), HeapType::kUpload, kStateGenericRead, "upload");
        Resource* readback = MakeResource(BufferDesc(total), HeapType::kReadback, kStateCopyDest, "readback");
        Fill(Mapped(upload), total, 3);

        CommandList* list = OpenList();
        for (uint32_t s = 0; s < count; ++s) {
            EXPECT_EQ(footprints[s].offset % 512, 0u);
            EXPECT_EQ(footprints[s].footprint.rowPitch % 256, 0u);
            TextureCopyLocation from{upload, TextureCopyType::kPlacedFootprint, 0, footprints[s]};
            TextureCopyLocation to{texture, TextureCopyType::kSubresourceIndex, s, {}};
            list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        }
        ResourceBarrier barrier{BarrierType::kTransition, 0, texture, kAllSubresources, kStateCopyDest, kStateCopySource};
        list->ResourceBarrier(1, &barrier);
        for (uint32_t s = 0; s < count; ++s) {
            TextureCopyLocation from{texture, TextureCopyType::kSubresourceIndex, s, {}};
            TextureCopyLocation to{readback, TextureCopyType::kPlacedFootprint, 0, footprints[s]};
            list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        }
        CloseAndExecute(direct, list);
        Finish(direct);

        const uint8_t* sent = Mapped(upload);
        const uint8_t* received = Mapped(readback);
        for (uint32_t s = 0; s < count; ++s) {
            const PlacedSubresourceFootprint& placed = footprints[s];
            for (uint32_t slice = 0; slice < placed.footprint.depth; ++slice) {
                for (uint32_t row = 0; row < rows[s]; ++row) {
                    const uint64_t at = placed.offset + uint64_t{placed.footprint.rowPitch} * (slice * rows[s] + row);
                    ASSERT_EQ(std::memcmp(sent + at, received + at, rowSizes[s]), 0) << "subresource " << s << " row " << row;
                    if (rowSizes[s] < placed.footprint.rowPitch && at + placed.footprint.rowPitch <= total) {
                        EXPECT_EQ(received[at + rowSizes[s]], 0) << "padding written, subresource " << s;
                    }
                }
            }
        }
    }
};

TEST_F(CopyEngineTest, TexturesRoundTripThroughPlacedFootprints)
{
    // Width 100 of RGBA8 makes 400-byte rows in 512-byte footprint rows.
    RoundTrip(Texture2DDesc(100, 7, kFormatR8G8B8A8Unorm));
    RoundTrip(Texture2DDesc(33, 17, kFormatR16G16B16A16Float, 3, 2));
    RoundTrip(Texture2DDesc(20, 12, kFormatBc1Unorm, 2));
    RoundTrip(Texture2DDesc(5, 3, kFormatR32G32B32Float));
    ResourceDesc volume = Texture2DDesc(9, 5, kFormatR8Unorm, 2);
    volume.dimension = ResourceDimension::kTexture3D;
    volume.depthOrArraySize = 4;
    RoundTrip(volume);
}

TEST_F(CopyEngineTest, FootprintOfWidth100HasA512BytePitch)
{
    PlacedSubresourceFootprint placed;
    uint32_t rows = 0;
    uint64_t rowSize = 0;
    uint64_t total = 0;
    device->GetCopyableFootprints(Texture2DDesc(100, 4, kFormatR8G8B8A8Unorm), 0, 1, 0, &placed, &rows, &rowSize, &total);
    EXPECT_EQ(placed.footprint.rowPitch, 512u);
    EXPECT_EQ(rowSize, 400u);
    EXPECT_EQ(rows, 4u);
    EXPECT_EQ(total, 512u * 3 + 400);
    // Second subresource of a mip chain starts on a 512-byte boundary.
    PlacedSubresourceFootprint two[2];
    device->GetCopyableFootprints(Texture2DDesc(100, 4, kFormatR8G8B8A8Unorm, 2), 0, 2, 0, two, nullptr, nullptr, nullptr);
    EXPECT_EQ(two[1].offset, 2048u);
    EXPECT_EQ(two[1].footprint.width, 50u);
}

TEST_F(CopyEngineTest, BoxCopyLandsAtTheDestinationOffset)
{
    Resource* source = MakeResource(Texture2DDesc(8, 8, kFormatR8Unorm), HeapType::kDefault, kStateCopySource, "source");
    Resource* destination = MakeResource(Texture2DDesc(8, 8, kFormatR8Unorm), HeapType::kDefault, kStateCopyDest, "dest");
    Fill(source->Bytes(), source->ByteSize(), 1);
    CommandList* list = OpenList();
    TextureCopyLocation from{source, TextureCopyType::kSubresourceIndex, 0, {}};
    TextureCopyLocation to{destination, TextureCopyType::kSubresourceIndex, 0, {}};
    Box box{2, 1, 0, 5, 3, 1};
    list->CopyTextureRegion(&to, 4, 6, 0, &from, &box);
    CloseAndExecute(direct, list);
    Finish(direct);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 6;
            const uint8_t expected = inside ? source->Bytes()[(y - 5) * 8 + (x - 2)] : 0;
            EXPECT_EQ(destination->Bytes()[y * 8 + x], expected) << x << "," << y;
        }
}

TEST_F(CopyEngineTest, BufferCopiesAndWholeResourceCopies)
{
    Resource* upload = MakeResource(BufferDesc(1024), HeapType::kUpload, kStateGenericRead, "upload");
    Resource* gpu = MakeResource(BufferDesc(1024), HeapType::kDefault, kStateCommon, "gpu");
    Resource* other = MakeResource(BufferDesc(1024), HeapType::kDefault, kStateCommon, "other");
    Fill(Mapped(upload), 1024, 9);
    CommandList* list = OpenList(CommandListType::kCopy);
    list->CopyBufferRegion(gpu, 100, upload, 200, 300);
    CloseAndExecute(copy, list);
    Finish(copy);
    EXPECT_EQ(std::memcmp(gpu->Bytes() + 100, upload->Bytes() + 200, 300), 0);
    EXPECT_EQ(gpu->Bytes()[99], 0);
    EXPECT_EQ(gpu->Bytes()[400], 0);

    CommandList* second = OpenList(CommandListType::kCopy);
    second->CopyResource(other, gpu);
    CloseAndExecute(copy, second);
    Finish(copy);
    EXPECT_EQ(std::memcmp(other->Bytes(), gpu->Bytes(), 1024), 0);
}

TEST_F(CopyEngineTest, RefusedCopiesAreReportedAndCopyNothing)
{
    Resource* upload = MakeResource(BufferDesc(4096), HeapType::kUpload, kStateGenericRead, "upload");
    Resource* texture = MakeResource(Texture2DDesc(100, 2, kFormatR8G8B8A8Unorm), HeapType::kDefault, kStateCommon, "tex");
    Fill(Mapped(upload), 4096, 5);
    CommandList* list = OpenList();
    PlacedSubresourceFootprint tight{0, {kFormatR8G8B8A8Unorm, 100, 2, 1, 400}};  // pitch not 256-aligned
    TextureCopyLocation from{upload, TextureCopyType::kPlacedFootprint, 0, tight};
    TextureCopyLocation to{texture, TextureCopyType::kSubresourceIndex, 0, {}};
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    PlacedSubresourceFootprint misplaced{256, {kFormatR8G8B8A8Unorm, 100, 2, 1, 512}};
    from.placedFootprint = misplaced;
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    list->CopyBufferRegion(upload, 4000, upload, 0, 200);
    CloseAndExecute(direct, list);
    Finish(direct);
    const auto errors = TakeErrors();
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_TRUE(AnyErrorMentions(errors, "256-byte row pitch"));
    EXPECT_TRUE(AnyErrorMentions(errors, "CopyBufferRegion outside"));
    for (uint64_t i = 0; i < texture->ByteSize(); ++i)
        ASSERT_EQ(texture->Bytes()[i], 0);
}

TEST_F(CopyEngineTest, PlacedResourcesShareTheirHeapsBytes)
{
    Heap* heap = nullptr;
    ASSERT_EQ(device->CreateHeap({4 * 65536, HeapType::kDefault, 65536, 0}, &heap), kOk);
    Keep(heap);
    Resource* first = nullptr;
    Resource* second = nullptr;
    ASSERT_EQ(device->CreatePlacedResource(heap, 0, BufferDesc(65536), kStateCommon, nullptr, &first), kOk);
    ASSERT_EQ(device->CreatePlacedResource(heap, 65536, BufferDesc(65536), kStateCommon, nullptr, &second), kOk);
    Keep(first);
    Keep(second);
    EXPECT_EQ(first->Bytes(), heap->Bytes());
    EXPECT_EQ(second->Bytes(), heap->Bytes() + 65536);
    Resource* outside = nullptr;
    EXPECT_EQ(device->CreatePlacedResource(heap, 4 * 65536, BufferDesc(16), kStateCommon, nullptr, &outside), kInvalidArg);
    EXPECT_EQ(device->CreatePlacedResource(heap, 100, BufferDesc(16), kStateCommon, nullptr, &outside), kInvalidArg);
    EXPECT_EQ(outside, nullptr);
    EXPECT_EQ(TakeErrors().size(), 2u);
}

TEST_F(CopyEngineTest, DiscardLeavesVisiblyUndefinedContents)
{
    Resource* texture = MakeResource(Texture2DDesc(4, 4, kFormatR8Unorm, 1, 1, kResourceFlagAllowRenderTarget),
                                     HeapType::kDefault, kStateRenderTarget, "target");
    CommandList* list = OpenList();
    list->DiscardResource(texture, nullptr);
    CloseAndExecute(direct, list);
    Finish(direct);
    EXPECT_EQ(texture->Bytes()[5], 0xDD);
}

}  // namespace
}  // namespace host::gpu
