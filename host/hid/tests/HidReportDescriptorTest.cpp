#include "host/hid/HidReportDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A small pad-like descriptor: input report 1 of 63 bytes, output report 2 of 47 bytes,
// feature 0x05 (page 0xFF00, usage 0x33, 40 bytes) and feature 0x20 (usage 0x26, 63 bytes).
std::vector<uint8_t> PadDescriptor()
{
    return {
        0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,              // generic desktop, game pad, application
        0x85, 0x01, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02,  // report 1: 63 x 8 bits input
        0x85, 0x02, 0x95, 0x2F, 0x91, 0x02,              // report 2: 47 bytes output
        0x06, 0x00, 0xFF,                                // vendor page 0xFF00
        0x85, 0x05, 0x09, 0x33, 0x95, 0x28, 0xB1, 0x02,  // feature 5: usage 0x33, 40 values
        0x85, 0x20, 0x09, 0x26, 0x95, 0x3F, 0xB1, 0x02,  // feature 0x20: usage 0x26, 63 values
        0x85, 0x21, 0x75, 0x01, 0x95, 0x08, 0xB1, 0x02,  // feature 0x21: bits, not values
        0xC0,
    };
}

TEST(HidReportDescriptorTest, LengthsAndFeatureValuesOfAPadDescriptor)
{
    const std::vector<uint8_t> bytes = PadDescriptor();
    host::HidCaps caps;
    std::vector<host::HidValueCap> values;
    ASSERT_TRUE(host::ParseHidReportDescriptor(bytes.data(), bytes.size(), &caps, &values));
    EXPECT_EQ(caps.inputReportLength, 64);
    EXPECT_EQ(caps.outputReportLength, 48);
    EXPECT_EQ(caps.featureReportLength, 64);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].usagePage, 0xFF00);
    EXPECT_EQ(values[0].usage, 0x33);
    EXPECT_EQ(values[0].reportId, 0x05);
    EXPECT_EQ(values[0].reportCount, 40);
    EXPECT_EQ(values[1].reportId, 0x20);
    EXPECT_EQ(values[1].reportCount, 63);
}

TEST(HidReportDescriptorTest, TruncatedItemsAndUnbalancedPopsAreRefused)
{
    std::vector<uint8_t> bytes = PadDescriptor();
    for (size_t cut : {1u, 7u, 20u, 22u}) {
        host::HidCaps caps;
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // A cut inside an item's data is refused; a cut between items parses what is there.
        const bool insideItem = cut == 1 || cut == 7 || cut == 22;
        EXPECT_EQ(host::ParseHidReportDescriptor(shorter.data(), shorter.size(), &caps, nullptr), !insideItem) << cut;
    }
    const uint8_t pop[] = {0xB4};
    EXPECT_FALSE(host::ParseHidReportDescriptor(pop, sizeof(pop), nullptr, nullptr));
    const uint8_t longItem[] = {0xFE, 0x10, 0x00, 0x01};
    EXPECT_FALSE(host::ParseHidReportDescriptor(longItem, sizeof(longItem), nullptr, nullptr));
}

}  // namespace
