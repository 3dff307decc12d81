#include "data/storage/ZlibCompression.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> Text(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>("storage chunk "[i % 14] + (i >> 16));
    return bytes;
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t value) { std::memcpy(v.data() + at, &value, 4); }

TEST(ZlibCompressionTest, CompressNeedsThePresetDictionaryToInflate)
{
    const auto in = Text(5000);
    std::vector<uint8_t> packed(8000);
    uint64_t packedSize = packed.size();
    ASSERT_EQ(Compress(packed.data(), &packedSize, in.data(), in.size()), kResultOk);

    std::vector<uint8_t> out(in.size());
    uint64_t size = out.size();
    EXPECT_EQ(Decompress(out.data(), &size, packed.data(), packedSize, 15, nullptr, 0), kZlibDataError);
    size = out.size();
    ASSERT_EQ(Decompress(out.data(), &size, packed.data(), packedSize, 15, ZlibPresetDictionary(),
                         kZlibPresetDictionarySize), kResultOk);
    EXPECT_EQ(size, in.size());
    EXPECT_EQ(out, in);

    size = in.size() - 1;  // one byte too little room
    EXPECT_EQ(Decompress(out.data(), &size, packed.data(), packedSize, 15, ZlibPresetDictionary(),
                         kZlibPresetDictionarySize), kZlibBufferError);
    uint64_t tiny = 4;
    EXPECT_EQ(Compress(packed.data(), &tiny, in.data(), in.size()), kZlibBufferError);
}

TEST(ZlibCompressionTest, ChunkedContainerDecompressesChunksInOrder)
{
    const auto in = Text(2 * 65536 + 1234);
    std::vector<uint8_t> container;
    ASSERT_EQ(BuildZlibContainer(&container, in.data(), in.size(), true), kResultOk);
    uint32_t count = 0;
    std::memcpy(&count, container.data() + 16, 4);
    EXPECT_EQ(count, 3u);

    uint64_t size = 0;
    EXPECT_EQ(DecompressContainer(nullptr, &size, container.data(), container.size(), 12, nullptr, 0), kResultOk);
    EXPECT_EQ(size, in.size());  // a size query reads the header only

    std::vector<uint8_t> out(in.size());
    size = out.size();
    ASSERT_EQ(DecompressContainer(out.data(), &size, container.data(), container.size(), 12, nullptr, 0), kResultOk);
    EXPECT_EQ(size, in.size());
    EXPECT_EQ(out, in);

    std::vector<uint8_t> single;
    ASSERT_EQ(BuildZlibContainer(&single, in.data(), in.size(), false), kResultOk);
    size = out.size();
    std::fill(out.begin(), out.end(), 0);
    ASSERT_EQ(DecompressContainer(out.data(), &size, single.data(), single.size(), 12, nullptr, 0), kResultOk);
    EXPECT_EQ(out, in);

    // A bare stream is no container: size queries answer 0xFFFFFFFF and 0, reads inflate it.
    const std::vector<uint8_t> bare(single.begin() + 16, single.end());
    EXPECT_EQ(DecompressContainer(nullptr, &size, bare.data(), bare.size(), 12, nullptr, 0),
              static_cast<Result>(0xFFFFFFFFu));
    EXPECT_EQ(size, 0u);
    size = out.size();
    EXPECT_EQ(DecompressContainer(out.data(), &size, bare.data(), bare.size(), 12, nullptr, 0), kResultOk);
    EXPECT_EQ(DecompressContainer(out.data(), &size, nullptr, 10, 12, nullptr, 0), ResultCode(0x96000002));
}

TEST(ZlibCompressionTest, DamagedContainersAreRejected)
{
    const auto in = Text(3 * 65536);
    std::vector<uint8_t> good;
    ASSERT_EQ(BuildZlibContainer(&good, in.data(), in.size(), true), kResultOk);
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        Result expected;
    };
    const Case cases[] = {
        {"header size beyond the source", [](std::vector<uint8_t>& v) { Put32(v, 4, 0x7FFFFFFF); }, kZlibDataError},
        {"header size below the fixed part", [](std::vector<uint8_t>& v) { Put32(v, 4, 8); }, kZlibDataError},
        {"chunk count beyond the header", [](std::vector<uint8_t>& v) { Put32(v, 16, 1000000); }, kZlibDataError},
        {"chunk size beyond the source", [](std::vector<uint8_t>& v) { Put32(v, 24, 0x7FFFFFF0); }, kZlibDataError},
        {"stated size larger than the chunks", [](std::vector<uint8_t>& v) { Put32(v, 8, 3 * 65536 + 10); }, kZlibBufferError},
        {"stated size smaller than the chunks", [](std::vector<uint8_t>& v) { Put32(v, 8, 3 * 65536 - 10); }, kZlibDataError},
        {"truncated", [](std::vector<uint8_t>& v) { v.resize(v.size() - 20); }, kZlibDataError},
        {"corrupt stream", [](std::vector<uint8_t>& v) { v[40] ^= 0xFF; v[41] ^= 0xFF; }, kZlibDataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = good;
        c.damage(bad);
        std::vector<uint8_t> out(in.size() + 64, 0xEE);
        uint64_t size = in.size();
        const Result r = DecompressContainer(out.data(), &size, bad.data(), bad.size(), 12, nullptr, 0);
        EXPECT_EQ(r, c.expected);
        for (size_t i = in.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE);  // nothing past the room
    }
    // A stated size above what the chunks hold, with room for it: the shortfall is caught, not
    // passed off as a whole result.
    {
        auto bad = good;
        Put32(bad, 8, static_cast<uint32_t>(in.size() + 10));
        std::vector<uint8_t> out(in.size() + 64);
        uint64_t size = out.size();
        EXPECT_EQ(DecompressContainer(out.data(), &size, bad.data(), bad.size(), 12, nullptr, 0), kZlibDataError);
    }
    // Too little room for the stated size.
    std::vector<uint8_t> out(in.size());
    uint64_t size = in.size() - 1;
    EXPECT_EQ(DecompressContainer(out.data(), &size, good.data(), good.size(), 12, nullptr, 0), kZlibBufferError);
}

// Containers are written by zlib and read through the whole-buffer path where it can: every
// level and window zlib writes must read back the same, and what zlib's inflate refuses (a
// window above the caller's) or needs (a preset dictionary) must keep zlib's answer.
TEST(ZlibCompressionTest, ContainersWrittenByZlibReadTheSame)
{
    const auto in = Text(3 * 65536 + 777);
    for (int windowBits : {9, 12, 15}) {
        for (int level : {0, 1, 6, 9}) {
            for (bool chunked : {true, false}) {
                SCOPED_TRACE(testing::Message() << "window " << windowBits << " level " << level << " chunked " << chunked);
                std::vector<uint8_t> container;
                ASSERT_EQ(BuildZlibContainer(&container, in.data(), in.size(), chunked, windowBits, level), kResultOk);
                std::vector<uint8_t> out(in.size());
                uint64_t size = out.size();
                ASSERT_EQ(DecompressContainer(out.data(), &size, container.data(), container.size(), 15, nullptr, 0),
                          kResultOk);
                EXPECT_EQ(size, in.size());
                EXPECT_EQ(out, in);
                // A reader allowing a smaller window than the stream declares refuses it, as zlib does.
                if (windowBits > 12) {
                    size = out.size();
                    EXPECT_EQ(DecompressContainer(out.data(), &size, container.data(), container.size(), 12, nullptr, 0),
                              kZlibDataError);
                }
            }
        }
    }

    // A container whose one stream was primed with the preset dictionary reads with it only.
    std::vector<uint8_t> container(16 + in.size() + 4096);
    uint64_t packed = container.size() - 16;
    ASSERT_EQ(Compress(container.data() + 16, &packed, in.data(), in.size()), kResultOk);
    container.resize(16 + packed + 8);  // padding after the stream is ignored
    Put32(container, 0, kZlibContainerMagic);
    Put32(container, 4, 16);
    Put32(container, 8, static_cast<uint32_t>(in.size()));
    Put32(container, 12, 0);
    std::vector<uint8_t> out(in.size());
    uint64_t size = out.size();
    EXPECT_EQ(DecompressContainer(out.data(), &size, container.data(), container.size(), 15, nullptr, 0), kZlibDataError);
    size = out.size();
    ASSERT_EQ(DecompressContainer(out.data(), &size, container.data(), container.size(), 15, ZlibPresetDictionary(),
                                  kZlibPresetDictionarySize), kResultOk);
    EXPECT_EQ(out, in);
}

}  // namespace
