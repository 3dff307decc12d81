#include "gpu/StreamedTextureRecord.h"
#include "gpu/TiledStreamingManager.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Resource.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Record = StreamedTextureRecord;

host::gpu::ResourceDesc ReservedDesc(uint32_t size, uint16_t mips)
{
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kTexture2D;
    desc.width = size;
    desc.height = size;
    desc.mipLevels = mips;
    desc.format = host::gpu::kFormatR8G8B8A8Unorm;
    desc.layout = host::gpu::TextureLayout::k64KbUndefinedSwizzle;
    return desc;
}

class TiledStreamingManagerTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
        streaming = device->GetTiledStreamingManager();
        ASSERT_NE(streaming, nullptr);
        // Kept while usage is 0 or 1, whatever memory the machine has.
        streaming->SetResidencyPredicate([](void*, uint8_t usage, uint8_t, uint64_t) { return usage <= 1; });
        streaming->SetReadRequestCallback([this](Record* record, void*) {
            return streaming->QueueRead(record, nullptr, "textures/top.tex", StorageReadRequest()) ? 0 : -1;
        });
        streaming->SetReadSubmit([this](const char*, StorageReadRequest*) { return readResult; });
    }
    void TearDown() override
    {
        for (host::gpu::Resource* resource : resources)
            resource->Release();
        GpuDeviceFixture::TearDown();
    }

    Record* MakeStreamed(uint32_t size, uint16_t mips)
    {
        Record* record = streaming->CreateRecord(nullptr);
        host::gpu::Resource* resource = streaming->CreateReservedTexture(ReservedDesc(size, mips), nullptr, record);
        if (resource != nullptr)
            resources.push_back(resource);
        return record;
    }
    void AwaitMappings(const Record* record)
    {
        host::gpu::Fence* fence = device->GetTileMappingFence();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fence->GetCompletedValue() < record->mappingSequence && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One frame's pass with the record's feedback bit set or clear.
    void Frame(const Record* record, bool wanted)
    {
        uint64_t feedback[TiledStreamingManager::kWordCount] = {};
        if (wanted)
            feedback[record->Index() / 64] |= uint64_t{1} << (record->Index() % 64);
        streaming->BeginFrameFeedback(feedback);
        streaming->WaitForPass();
    }

    TiledStreamingManager* streaming = nullptr;
    std::vector<host::gpu::Resource*> resources;
    Result readResult = 0;
    int sourceValue = 0;
};

TEST_F(TiledStreamingManagerTest, ReservedTexturesMapTheirLowMipsAndLeaveTheTopMipOnTheZeroTile)
{
    const uint32_t usedBefore = streaming->UsedTiles();
    const int64_t outstandingBefore = streaming->OutstandingBytes();
    // 512 x 512 RGBA8 in 4 mips: mip 0 16 tiles, mip 1 4, mip 2 1, mip 3 packed into 1.
    Record* record = MakeStreamed(512, 4);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(record->lowMipTileCount, 6u);
    EXPECT_EQ(record->topMipTileCount, 16u);
    EXPECT_EQ(record->topMipRange, -1);
    EXPECT_EQ(streaming->UsedTiles(), usedBefore + 6);
    EXPECT_EQ(streaming->OutstandingBytes() - outstandingBefore, 16 * 65536);
    AwaitMappings(record);
    host::gpu::Resource* texture = resources[0];
    EXPECT_EQ(texture->MappedTile(0), streaming->ZeroTile());
    EXPECT_EQ(texture->MappedTile(1), host::gpu::Resource::kUnmappedTile);
    for (uint32_t tile = 16; tile < 22; ++tile)
        EXPECT_EQ(texture->MappedTile(tile), record->lowMipRange + static_cast<int64_t>(tile - 16)) << tile;

    // All mips packed: nothing to stream.
    Record* small = MakeStreamed(64, 3);
    EXPECT_EQ(small->topMipTileCount, 0u);
    EXPECT_EQ(small->lowMipTileCount, 1u);

    // Releasing frees both records' tiles at the next pass.
    streaming->MarkRecordReleased(record);
    streaming->MarkRecordReleased(small);
    Frame(record, false);
    EXPECT_EQ(streaming->UsedTiles(), usedBefore);
    EXPECT_EQ(streaming->OutstandingBytes(), outstandingBefore);
}

TEST_F(TiledStreamingManagerTest, TheTopMipStreamsInByFeedbackAndIsEvictedAfterMoreThanThreeUnwantedFrames)
{
    Record* record = MakeStreamed(256, 2);  // mip 0: 4 tiles
    ASSERT_NE(record, nullptr);
    AwaitMappings(record);
    record->streamingSource.store(&sourceValue);
    const uint32_t used = streaming->UsedTiles();

    Frame(record, true);
    EXPECT_EQ(record->State(), Record::kStateMapped);
    EXPECT_TRUE(streaming->IsLoading(record));
    EXPECT_EQ(streaming->UsedTiles(), used + 4);
    AwaitMappings(record);
    // Read requested, read, then resident and usable.
    for (int frame = 0; frame < 3 && record->State() != Record::kStateResident; ++frame)
        Frame(record, true);
    EXPECT_EQ(record->State(), Record::kStateResident);
    EXPECT_EQ(record->TopMipUnusable(), 0);
    EXPECT_FALSE(streaming->IsLoading(record));
    AwaitMappings(record);
    EXPECT_EQ(resources[0]->MappedTile(0), record->topMipRange);

    // Unwanted: marked at once, kept three more frames, evicted at the fourth.
    Frame(record, false);
    EXPECT_EQ(record->State(), Record::kStateUnwanted);
    EXPECT_EQ(record->TopMipUnusable(), 1);
    for (int frame = 0; frame < 3; ++frame) {
        Frame(record, false);
        EXPECT_EQ(record->State(), Record::kStateUnwanted) << frame;
    }
    Frame(record, false);
    EXPECT_EQ(record->State(), Record::kStateNotResident);
    EXPECT_EQ(record->topMipRange, -1);
    EXPECT_EQ(streaming->UsedTiles(), used);

    // Wanted again after one unwanted frame: it stays; wanted after eviction: new tiles, new read.
    Frame(record, true);
    EXPECT_EQ(record->State(), Record::kStateMapped);
    EXPECT_EQ(streaming->UsedTiles(), used + 4);
}

TEST_F(TiledStreamingManagerTest, AFailedReadReturnsToTheMappedStateAndIsTriedAgain)
{
    Record* record = MakeStreamed(256, 2);
    AwaitMappings(record);
    record->streamingSource.store(&sourceValue);
    streaming->SetFeedbackControlled(record, false);  // always wanted
    readResult = -1;
    Frame(record, false);
    AwaitMappings(record);
    Frame(record, false);
    EXPECT_EQ(record->State(), Record::kStateReadRequested);
    Frame(record, false);  // the failure completes, and the read is requested again
    EXPECT_EQ(record->State(), Record::kStateReadRequested);
    readResult = 0;
    Frame(record, false);
    Frame(record, false);
    EXPECT_EQ(record->State(), Record::kStateResident);
}

TEST_F(TiledStreamingManagerTest, With768ReadsPendingTheRestWaitInTheMappedState)
{
    constexpr uint32_t kCount = TiledStreamingManager::kRequestCount + 2;
    std::vector<Record*> records;
    for (uint32_t i = 0; i < kCount; ++i) {
        Record* record = streaming->CreateRecord(nullptr);
        ASSERT_NE(record, nullptr);
        record->topMipTileCount = 1;
        record->streamingSource.store(&sourceValue);
        streaming->SetFeedbackControlled(record, false);
        records.push_back(record);
    }
    const auto count = [&](uint32_t state) {
        uint32_t n = 0;
        for (const Record* record : records)
            n += record->State() == state ? 1 : 0;
        return n;
    };
    // No pool runs the batch here, so it runs at the end of the pass that queued it.
    streaming->BeginFrameFeedback(nullptr);
    streaming->WaitForPass();
    EXPECT_EQ(count(Record::kStateReadRequested), TiledStreamingManager::kRequestCount);
    EXPECT_EQ(count(Record::kStateMapped), 2u);
    streaming->BeginFrameFeedback(nullptr);
    streaming->WaitForPass();
    EXPECT_EQ(count(Record::kStateResident), TiledStreamingManager::kRequestCount);
    EXPECT_EQ(count(Record::kStateReadRequested), 2u);
    for (Record* record : records)
        streaming->MarkRecordReleased(record);
}

TEST_F(TiledStreamingManagerTest, TileRangesComeFromTheHeapAndAFullHeapAnswersMinusOne)
{
    const uint32_t free = streaming->TileCount() - streaming->UsedTiles();
    const int32_t big = streaming->AllocateTiles(free);
    ASSERT_NE(big, -1);
    EXPECT_EQ(streaming->AllocateTiles(1), -1);
    Record* record = streaming->CreateRecord(nullptr);
    EXPECT_EQ(streaming->CreateReservedTexture(ReservedDesc(512, 4), nullptr, record), nullptr);
    streaming->FreeTiles(big);
    streaming->FreeTiles(static_cast<int32_t>(streaming->TileCount()));  // ignored
    EXPECT_EQ(streaming->TileCount() - streaming->UsedTiles(), free);
    streaming->MarkRecordReleased(record);
}

}  // namespace
