#include "platform/core/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t BitwiseCrc(const unsigned char* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32Test, CheckValueAndEmptyBlock)
{
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(0x12345678u, "", 0), 0x12345678u);
    EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
}

TEST(Crc32Test, MatchesBitwiseAtEveryAlignmentAndLengthAndChains)
{
    std::vector<unsigned char> data(300);
    uint32_t seed = 12345;
    for (auto& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(seed >> 16);
    }
    for (size_t offset = 0; offset < 4; ++offset) {
        for (size_t length : {0u, 1u, 3u, 4u, 31u, 32u, 33u, 64u, 100u, 295u}) {
            const unsigned char* p = data.data() + offset;
            const uint32_t whole = Crc32(0, p, length);
            EXPECT_EQ(whole, BitwiseCrc(p, length)) << offset << " " << length;
            const size_t split = length / 3;
            EXPECT_EQ(Crc32(Crc32(0, p, split), p + split, length - split), whole);
        }
    }
}

}  // namespace
