#include "data/storage/CustomDecompressionService.h"
#include "data/storage/IndexRing.h"
#include "data/storage/ZlibCompression.h"
#include "data/storage/tests/QueueFixture.h"
#include "host/codec/GDeflate.h"
#include "host/dstorage/StorageApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace storage_test {
namespace {

using host::dstorage::CustomRequest;

std::vector<uint8_t> GDeflated(const std::vector<uint8_t>& plain)
{
    std::vector<uint8_t> packed(host::GDeflateCompressBound(plain.size()));
    size_t size = packed.size();
    EXPECT_TRUE(host::GDeflateCompress(packed.data(), &size, plain.data(), plain.size()));
    packed.resize(size);
    return packed;
}

TEST(CustomDecompressionRequestTest, FormatsDecodeAndOthersAreAnsweredWithFailure)
{
    const auto plain = Bytes(70000, 31);
    const auto packed = GDeflated(plain);
    std::vector<uint8_t> zlib;
    ASSERT_EQ(BuildZlibContainer(&zlib, plain.data(), plain.size(), true), 0);
    struct Case {
        const char* what;
        uint8_t format;
        const std::vector<uint8_t>* source;
        host::dstorage::HResult expected;
    } cases[] = {
        {"GDeflate", 1, &packed, host::dstorage::kOk},
        {"own GDeflate", 128, &packed, host::dstorage::kOk},
        {"zlib container", 129, &zlib, host::dstorage::kOk},
        {"unknown", 200, &packed, static_cast<host::dstorage::HResult>(0x80004005u)},
        {"GDeflate bytes as zlib", 129, &packed, static_cast<host::dstorage::HResult>(0x80004005u)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> into(plain.size(), 0xAB);
        CustomRequest request;
        request.compressionFormat = c.format;
        request.source = c.source->data();
        request.sourceSize = c.source->size();
        request.destination = into.data();
        request.destinationSize = into.size();
        DecompressionScratch scratch;
        EXPECT_EQ(DecompressCustomRequest(request, &scratch, nullptr), c.expected) << c.what;
        if (c.expected == host::dstorage::kOk) EXPECT_EQ(into, plain) << c.what;
        else if (c.format == 200) EXPECT_EQ(into, std::vector<uint8_t>(plain.size(), 0xAB)) << "nothing written";
        scratch.Free();
    }
}

TEST(CustomDecompressionRequestTest, UploadHeapDestinationsGoThroughAGrowingScratchBlock)
{
    const auto small = Bytes(1000, 32), large = Bytes(50000, 33);
    const auto smallPacked = GDeflated(small), largePacked = GDeflated(large);
    DecompressionScratch scratch;
    for (const auto* pair : {&small, &large, &small}) {
        const auto& plain = *pair;
        const auto& packed = pair == &large ? largePacked : smallPacked;
        std::vector<uint8_t> into(plain.size());
        CustomRequest request;
        request.compressionFormat = 1;
        request.flags = host::dstorage::kCustomFlagUploadHeap;
        request.source = packed.data();
        request.sourceSize = packed.size();
        request.destination = into.data();
        request.destinationSize = into.size();
        ASSERT_EQ(DecompressCustomRequest(request, &scratch, nullptr), host::dstorage::kOk);
        EXPECT_EQ(into, plain);
    }
    EXPECT_EQ(scratch.size, 50000u) << "grown once, kept for the next request";
    scratch.Free();
    EXPECT_EQ(scratch.data, nullptr);
}

TEST(IndexRingTest, ABurstLargerThanTheRingLosesNothingAndKeepsOrder)
{
    static IndexRing<CustomRequest, 513> ring;
    EXPECT_EQ(ring.Usable(), 512u);
    CustomRequest first;
    for (uint32_t i = 0; i < 512; ++i) {
        first.id = i;
        ASSERT_TRUE(ring.TryPush(first));
    }
    EXPECT_FALSE(ring.TryPush(first)) << "512 fill the ring";
    CustomRequest out;
    for (uint32_t i = 0; i < 512; ++i) ASSERT_TRUE(ring.TryPop(&out));
    EXPECT_TRUE(ring.IsEmpty());

    std::thread producer([] {
        CustomRequest r;
        for (uint64_t i = 0; i < 600; ++i) {
            r.id = i;
            ring.Push(r);  // waits while the ring is full
        }
    });
    uint64_t expected = 0;
    while (expected < 600) {
        if (ring.TryPop(&out)) {
            EXPECT_EQ(out.id, expected);
            ++expected;
        } else if (expected < 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the producer fill it
        }
    }
    producer.join();
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(IndexRingTest, ManyProducersAndConsumersSeeEveryItemOnce)
{
    static IndexRing<uint16_t, 65> ring;
    std::atomic<uint32_t> seen[4096] = {};
    std::vector<std::thread> threads;
    for (int p = 0; p < 4; ++p)
        threads.emplace_back([p] {
            for (uint16_t i = 0; i < 1024; ++i) ring.Push(static_cast<uint16_t>(p * 1024 + i));
        });
    std::atomic<uint32_t> taken{0};
    for (int c = 0; c < 4; ++c)
        threads.emplace_back([&] {
            uint16_t v;
            while (taken.load() < 4096)
                if (ring.TryPop(&v)) {
                    seen[v].fetch_add(1);
                    taken.fetch_add(1);
                }
        });
    for (auto& t : threads) t.join();
    for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(seen[i].load(), 1u) << i;
}

class CustomDecompressionServiceTest : public QueueStorageFixture {};

TEST_F(CustomDecompressionServiceTest, BurstsOfMemoryRequestsAreAllDecodedByTheService)
{
    StartStorage();  // built-in CPU decompression off: GDeflate comes to the service
    ASSERT_NE(m_manager, nullptr);
    EXPECT_EQ(m_manager->Decompression().SelectionFlags(), 3u);
    const auto plain = Bytes(3000, 34);
    const auto packed = GDeflated(plain);
    std::vector<uint8_t> zlib;
    ASSERT_EQ(BuildZlibContainer(&zlib, plain.data(), plain.size(), false), 0);
    constexpr int kCount = 600;
    std::vector<std::vector<uint8_t>> into(kCount, std::vector<uint8_t>(plain.size()));
    for (int i = 0; i < kCount; ++i) {
        host::dstorage::Request r;
        r.options.sourceType = host::dstorage::SourceType::kMemory;
        r.options.compressionFormat = i % 3 == 0 ? 129 : i % 3 == 1 ? 1 : 128;
        const auto& source = i % 3 == 0 ? zlib : packed;
        r.source.memory = {source.data(), static_cast<uint32_t>(source.size())};
        r.destination.memory = {into[i].data(), static_cast<uint32_t>(plain.size())};
        r.uncompressedSize = static_cast<uint32_t>(plain.size());
        ASSERT_EQ(m_manager->Enqueue(r, 2), kResultOk);
    }
    ASSERT_EQ(m_manager->SubmitMemoryQueueAndWait(), kResultOk);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(into[i], plain) << i;
    EXPECT_GE(m_manager->Decompression().AnsweredCount(), uint64_t{kCount});
}

TEST_F(CustomDecompressionServiceTest, MembersOfSeveralTilesAreSharedOutAndAFaultyTileFailsTheirRead)
{
    StartStorage();
    ASSERT_NE(m_manager, nullptr);
    // Several members of many tiles at once: they share the workers, each read whole.
    const auto plain = Bytes(20 * 65536 + 123, 35);
    const auto packed = GDeflated(plain);
    auto damaged = packed;
    {
        // Tile 10's first lane claims no words: that tile, and so the member, cannot be decoded.
        const uint32_t tiles = damaged[2] | damaged[3] << 8;
        uint32_t offset = 0;
        std::memcpy(&offset, damaged.data() + 8 + 4 * 10, 4);
        const size_t tile = 8 + 4 * size_t(tiles) + offset;
        damaged[tile] = damaged[tile + 1] = 0;
    }
    constexpr int kCount = 6;
    std::vector<std::vector<uint8_t>> into(kCount, std::vector<uint8_t>(plain.size()));
    std::vector<host::dstorage::HResult> answers(kCount);
    CustomDecompressionService& service = m_manager->Decompression();
    std::vector<std::thread> readers;
    for (int i = 0; i < kCount; ++i)
        readers.emplace_back([&, i] {
            CustomRequest request;
            request.compressionFormat = i % 2 == 0 ? 1 : 128;
            const auto& source = i == kCount - 1 ? damaged : packed;
            request.source = source.data();
            request.sourceSize = source.size();
            request.destination = into[i].data();
            request.destinationSize = into[i].size();
            DecompressionScratch scratch;
            answers[i] = DecompressCustomRequest(request, &scratch, nullptr, &service);
            scratch.Free();
        });
    for (auto& reader : readers) reader.join();
    for (int i = 0; i + 1 < kCount; ++i) {
        EXPECT_EQ(answers[i], host::dstorage::kOk) << i;
        EXPECT_EQ(into[i], plain) << i;
    }
    EXPECT_NE(answers[kCount - 1], host::dstorage::kOk);
    EXPECT_GE(service.SharedMemberCount(), uint64_t{1});

    // Through the queue too; a one-tile member and a size other than announced are not shared.
    const uint64_t sharedBefore = service.SharedMemberCount();
    std::vector<uint8_t> whole(plain.size());
    host::dstorage::Request r;
    r.options.sourceType = host::dstorage::SourceType::kMemory;
    r.options.compressionFormat = 1;
    r.source.memory = {packed.data(), static_cast<uint32_t>(packed.size())};
    r.destination.memory = {whole.data(), static_cast<uint32_t>(whole.size())};
    r.uncompressedSize = static_cast<uint32_t>(whole.size());
    ASSERT_EQ(m_manager->Enqueue(r, 2), kResultOk);
    ASSERT_EQ(m_manager->SubmitMemoryQueueAndWait(), kResultOk);
    EXPECT_EQ(whole, plain);
    EXPECT_EQ(service.SharedMemberCount(), sharedBefore + 1);

    const auto small = Bytes(3000, 36);
    const auto smallPacked = GDeflated(small);
    std::vector<uint8_t> smallInto(small.size());
    EXPECT_TRUE(service.DecodeGDeflateShared(smallInto.data(), smallInto.size(), smallPacked.data(), smallPacked.size()));
    EXPECT_EQ(smallInto, small);
    EXPECT_FALSE(service.DecodeGDeflateShared(whole.data(), whole.size() - 1, packed.data(), packed.size()));
    EXPECT_EQ(service.SharedMemberCount(), sharedBefore + 1);
}

}  // namespace
}  // namespace storage_test
