#include "platform/pad/PadCrc32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CrcCase {
    const char* name;
    uint8_t seed;
    std::vector<uint8_t> body;  // the report without its four CRC bytes
    uint32_t crc;
};

TEST(PadCrc32Test, SeededChecksOfBluetoothReports)
{
    std::vector<uint8_t> input(74, 0);
    input[0] = 0x31;  // a Bluetooth input report: 78 bytes with the CRC
    std::vector<uint8_t> firmware(49);
    firmware[0] = 0x06;
    for (uint8_t i = 1; i < 49; ++i)
        firmware[i] = i;
    const CrcCase cases[] = {
        {"input", kPadCrcSeedInput, input, 0x1C9C519Du},
        {"firmware feature", kPadCrcSeedFeatureIn, firmware, 0xAA93F0E8u},
    };
    for (const CrcCase& c : cases) {
        std::vector<uint8_t> report = c.body;
        report.resize(report.size() + 4);
        PadCrc32Store(c.seed, report.data(), report.size());
        EXPECT_EQ(PadCrc32(c.seed, report.data(), report.size()), c.crc) << c.name;
        const size_t tail = report.size() - 4;
        EXPECT_EQ(report[tail], static_cast<uint8_t>(c.crc)) << c.name;  // least significant byte first
        EXPECT_EQ(report[tail + 3], static_cast<uint8_t>(c.crc >> 24)) << c.name;
        EXPECT_TRUE(PadCrc32Matches(c.seed, report.data(), report.size())) << c.name;
        EXPECT_FALSE(PadCrc32Matches(static_cast<uint8_t>(c.seed ^ 1), report.data(), report.size())) << c.name;
        report[1] ^= 0x40;
        EXPECT_FALSE(PadCrc32Matches(c.seed, report.data(), report.size())) << c.name;
    }
    const uint8_t tiny[4] = {};
    EXPECT_FALSE(PadCrc32Matches(kPadCrcSeedInput, tiny, sizeof(tiny)));
}

}  // namespace
