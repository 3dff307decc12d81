#include "data/storage/CustomDecompressionService.h"
#include "data/storage/IndexRing.h"
#include "data/storage/ZlibCompression.h"
#include "data/storage/tests/QueueFixture.h"
#include "host/codec/GDeflate.h"
#include "host/dstorage/StorageApi.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace storage_test
