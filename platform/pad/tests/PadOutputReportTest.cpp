#include "platform/pad/PadOutputReport.h"

#include <gtest/gtest.h>

#include "platform/pad/PadCrc32.h"
#include "platform/pad/PadSlot.h"

namespace {

struct WriteCase {
    const char* name;
    uint16_t product;
    size_t length;
    uint16_t deviceLength;
    size_t written;
    uint8_t header[3];  // the first three bytes written
    size_t firstPayload;  // where report byte 1 lands
};

TEST(PadOutputReportTest, UsbAndBluetoothLayoutsOfBothFamilies)
{
    const WriteCase cases[] = {
        {"DualSense USB", kProductDualSense, 48, 48, 48, {0x02, 0xAA, 0x01}, 1},
        {"DualSense Edge USB", kProductDualSenseEdge, 64, 64, 64, {0x02, 0xAA, 0x01}, 1},
        {"DualShock 4 USB", kProductDualShock4, 32, 32, 32, {0x05, 0xAA, 0x01}, 1},
        {"DualShock 4 USB, longer device report", kProductDualShock4Second, 32, 48, 48, {0x05, 0xAA, 0x01}, 1},
        {"DualSense Bluetooth", kProductDualSense, 48, 78, 78, {0x31, 0x00, 0x10}, 3},
        {"DualShock 4 Bluetooth", kProductDualShock4, 32, 78, 78, {0x11, 0xC0, 0x00}, 3},
    };
    for (const WriteCase& c : cases) {
        uint8_t report[64] = {0x00, 0xAA, 0x01};
        report[c.length - 1] = 0x5A;
        const std::vector<uint8_t> bytes = BuildOutputWrite(report, c.length, c.product, c.deviceLength);
        ASSERT_EQ(bytes.size(), c.written) << c.name;
        if (c.firstPayload == 1) {
            EXPECT_EQ(bytes[0], c.header[0]) << c.name;
            EXPECT_EQ(bytes[1], 0xAA) << c.name;
            EXPECT_EQ(bytes[c.length - 1], 0x5A) << c.name;
        } else {
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), std::vector<uint8_t>(c.header, c.header + 3)) << c.name;
            EXPECT_EQ(bytes[3], 0xAA) << c.name;
            EXPECT_EQ(bytes[3 + c.length - 2], 0x5A) << c.name;
            EXPECT_TRUE(PadCrc32Matches(kPadCrcSeedOutput, bytes.data(), bytes.size())) << c.name;
        }
    }
    uint8_t report[48] = {};
    EXPECT_TRUE(BuildOutputWrite(report, 48, kProductDualSense, 60).empty());  // between USB and Bluetooth
    EXPECT_TRUE(BuildOutputWrite(report, 32, kProductDualShock4, 16).empty());  // shorter than the report
    // An empty report still writes the device's length, with the report id.
    const std::vector<uint8_t> empty = BuildOutputWrite(nullptr, 0, kProductDualShock4, 32);
    ASSERT_EQ(empty.size(), 32u);
    EXPECT_EQ(empty[0], 0x05);
}

TEST(PadOutputReportTest, VolumeTablesMeetTheirTellingRowsAndRise)
{
    struct Row {
        bool dualSense;
        PadVolumeChannel channel;
        uint8_t values[6];
    };
    const uint8_t indices[6] = {0, 4, 32, 64, 96, 127};
    const Row rows[] = {
        {true, PadVolumeChannel::kSpeaker, {0, 61, 80, 88, 94, 100}},
        {true, PadVolumeChannel::kHeadset, {0, 32, 53, 75, 87, 99}},
        {true, PadVolumeChannel::kMicrophone, {0, 25, 34, 44, 54, 64}},
        {false, PadVolumeChannel::kMicrophone, {0, 25, 34, 44, 54, 64}},
        {false, PadVolumeChannel::kSpeaker, {0, 35, 59, 66, 73, 79}},
        {false, PadVolumeChannel::kHeadset, {0, 11, 31, 48, 61, 73}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(PadVolumeByte(row.dualSense, row.channel, indices[i]), row.values[i]) << i;
        for (int v = 1; v < 128; ++v)
            EXPECT_GE(PadVolumeByte(row.dualSense, row.channel, static_cast<uint8_t>(v)),
                      PadVolumeByte(row.dualSense, row.channel, static_cast<uint8_t>(v - 1)));
    }
    // The DualSense tables hold runs of five equal values between their telling points.
    EXPECT_EQ(PadVolumeByte(true, PadVolumeChannel::kSpeaker, 40), PadVolumeByte(true, PadVolumeChannel::kSpeaker, 44));
}

}  // namespace
