#include "host/codec/GDeflate.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace host {
namespace {

std::vector<uint8_t> Sample(size_t size, bool compressible, uint32_t seed = 7)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = compressible ? static_cast<uint8_t>("torvale storage "[i % 16] + (i / 4096) % 3)
                                : static_cast<uint8_t>(rng());
    return bytes;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out(GDeflateCompressBound(in.size()));
    size_t size = out.size();
    EXPECT_TRUE(GDeflateCompress(out.data(), &size, in.data(), in.size()));
    out.resize(size);
    return out;
}

TEST(GDeflateTest, RoundTripsAcrossTileAndLaneBoundaries)
{
    const size_t sizes[] = {0, 1, 2047, 2048, 2049, 65535, 65536, 65537, 3 * 65536, 200000};
    for (bool compressible : {true, false}) {
        for (size_t size : sizes) {
            SCOPED_TRACE(testing::Message() << size << (compressible ? " text" : " noise"));
            const auto in = Sample(size, compressible);
            const auto packed = Compress(in);
            uint64_t announced = 0;
            ASSERT_TRUE(GDeflateDecompressedSize(packed.data(), packed.size(), &announced));
            EXPECT_EQ(announced, size);
            std::vector<uint8_t> out(size + 16, 0xCD);
            size_t written = 0;
            ASSERT_TRUE(GDeflateDecompress(out.data(), out.size(), packed.data(), packed.size(), &written));
            ASSERT_EQ(written, size);
            EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
            EXPECT_EQ(out[size], 0xCD);  // nothing written past the data
            if (compressible && size >= 65536) {
                EXPECT_LT(packed.size(), size / 4);
            }
        }
    }
}

TEST(GDeflateTest, TileRangesDecodedOnSeveralThreadsMakeTheWholeMember)
{
    const auto in = Sample(5 * 65536 + 1000, true);
    const auto packed = Compress(in);
    uint32_t tiles = 0;
    ASSERT_TRUE(GDeflateTileCount(packed.data(), packed.size(), &tiles));
    ASSERT_EQ(tiles, 6u);
    std::vector<uint8_t> out(in.size(), 0xCD);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (uint32_t t = 0; t < tiles; t += 2)
        threads.emplace_back([&, t] {
            if (!GDeflateDecompressTiles(out.data(), out.size(), packed.data(), packed.size(), t, 2)) ++failures;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(out, in);

    // Ranges past the last tile, and a destination that cannot hold the whole member, are refused.
    EXPECT_FALSE(GDeflateDecompressTiles(out.data(), out.size(), packed.data(), packed.size(), 5, 2));
    EXPECT_FALSE(GDeflateDecompressTiles(out.data(), out.size(), packed.data(), packed.size(), 7, 0));
    EXPECT_FALSE(GDeflateDecompressTiles(out.data(), out.size() - 1, packed.data(), packed.size(), 0, 1));
    EXPECT_TRUE(GDeflateDecompressTiles(out.data(), out.size(), packed.data(), packed.size(), 6, 0));
}

TEST(GDeflateTest, RefusesTooLittleRoom)
{
    const auto in = Sample(70000, true);
    const auto packed = Compress(in);
    std::vector<uint8_t> out(in.size() - 1);
    size_t written = 1;
    EXPECT_FALSE(GDeflateDecompress(out.data(), out.size(), packed.data(), packed.size(), &written));
    EXPECT_EQ(written, 0u);

    std::vector<uint8_t> small(16);
    size_t room = small.size();
    EXPECT_FALSE(GDeflateCompress(small.data(), &room, in.data(), in.size()));
}

TEST(GDeflateTest, RejectsDamagedStreams)
{
    const auto in = Sample(150000, true);
    const auto good = Compress(in);
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"wrong id", [](std::vector<uint8_t>& s) { s[0] = 5; }},
        {"id check byte", [](std::vector<uint8_t>& s) { s[1] ^= 1; }},
        {"tile size index", [](std::vector<uint8_t>& s) { s[4] = (s[4] & ~3) | 2; }},
        {"more tiles than the table holds", [](std::vector<uint8_t>& s) { s[2] = 0xFF; s[3] = 0xFF; }},
        {"tile offset past the end", [](std::vector<uint8_t>& s) { s[12] = 0xFF; s[13] = 0xFF; s[14] = 0xFF; }},
        {"last tile size", [](std::vector<uint8_t>& s) { s[8] ^= 4; }},
        {"lane word count", [](std::vector<uint8_t>& s) { s[8 + 3 * 4] ^= 1; }},
        {"truncated", [](std::vector<uint8_t>& s) { s.resize(s.size() - 9); }},
        {"header only", [](std::vector<uint8_t>& s) { s.resize(6); }},
    };
    std::vector<uint8_t> out(in.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = good;
        c.damage(bad);
        size_t written = 0;
        EXPECT_FALSE(GDeflateDecompress(out.data(), out.size(), bad.data(), bad.size(), &written));
    }
}

TEST(GDeflateTest, RandomCorruptionNeverOverrunsTheDestination)
{
    const auto in = Sample(140000, true);
    const auto good = Compress(in);
    std::mt19937 rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        auto bad = good;
        const int flips = 1 + trial % 4;
        for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        std::vector<uint8_t> out(in.size() + 8, 0xAB);
        size_t written = 0;
        const bool ok = GDeflateDecompress(out.data(), in.size(), bad.data(), bad.size(), &written);
        if (ok) {
            EXPECT_EQ(written, in.size());
        }
        for (size_t i = in.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB);
    }
}

}  // namespace
}  // namespace host
