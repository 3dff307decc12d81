#include "platform/pad/PadReport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ByteSet {
    size_t at;
    uint8_t value;
};

struct ReportCase {
    const char* name;
    bool dualSense;
    int32_t version;
    std::vector<ByteSet> bytes;
    uint32_t buttons;
};

TEST(PadReportTest, ButtonsOfBothLayouts)
{
    // Hat byte 8 (released) keeps the d-pad quiet unless a case sets it.
    const ReportCase cases[] = {
        {"DualSense hat up", true, 0, {{8, 0x00}}, kPadButtonUp},
        {"DualSense hat down-left", true, 0, {{8, 0x05}}, kPadButtonDown | kPadButtonLeft},
        {"DualSense hat released", true, 0, {{8, 0x0F}}, 0},
        {"DualSense faces", true, 0, {{8, 0xF8}}, kPadButtonWest | kPadButtonSouth | kPadButtonEast | kPadButtonNorth},
        {"DualSense shoulders", true, 0, {{8, 0x08}, {9, 0xFF}},
         kPadButtonL1 | kPadButtonR1 | kPadButtonL2 | kPadButtonR2 | kPadButtonCreate | kPadButtonOptions | kPadButtonL3 | kPadButtonR3},
        {"DualSense PS, click, mute", true, 0, {{8, 0x08}, {10, 0x07}}, kPadButtonPs | kPadButtonTouchClick | kPadButtonMute},
        {"DualShock 4 hat up-left and cross", false, 20, {{5, 0x27}}, kPadButtonUp | kPadButtonLeft | kPadButtonSouth},
        {"DualShock 4 new order: bit 0 PS", false, 18, {{5, 0x08}, {7, 0x01}}, kPadButtonPs},
        {"DualShock 4 old order: bit 0 click", false, 17, {{5, 0x08}, {7, 0x01}}, kPadButtonTouchClick},
        {"DualShock 4 old order: bit 1 PS", false, 17, {{5, 0x08}, {7, 0x02}}, kPadButtonPs},
    };
    for (const ReportCase& c : cases) {
        std::vector<uint8_t> report(64, 0);
        for (const ByteSet& b : c.bytes)
            report[b.at] = b.value;
        PadReport parsed;
        const bool ok = c.dualSense ? ParseDualSenseReport(report.data(), report.size(), &parsed)
                                    : ParseDualShock4Report(report.data(), report.size(), c.version, &parsed);
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(parsed.buttons, c.buttons) << c.name;
    }
}

TEST(PadReportTest, DualSenseValuesAtTheirBytes)
{
    std::vector<uint8_t> r(64, 0);
    r[0] = 0x01;
    r[1] = 10, r[2] = 20, r[3] = 30, r[4] = 40, r[5] = 50, r[6] = 60;
    r[8] = 0x08;
    r[16] = 0x01, r[17] = 0x00;  // gyro x 1
    r[18] = 0xFF, r[19] = 0xFF;  // gyro y -1
    r[26] = 0x00, r[27] = 0x20;  // accel z 8192
    r[28] = 0x78, r[29] = 0x56, r[30] = 0x34, r[31] = 0x12;
    r[33] = 0x05;  // finger 5 down
    r[34] = 0x7F, r[35] = 0x87, r[36] = 0x43;  // x 0x77F = 1919, y 0x438 = 1080
    r[37] = 0x80;  // second finger up
    r[54] = 0x06;
    PadReport p;
    ASSERT_TRUE(ParseDualSenseReport(r.data(), r.size(), &p));
    EXPECT_EQ(p.leftX, 10);
    EXPECT_EQ(p.rightY, 40);
    EXPECT_EQ(p.l2, 50);
    EXPECT_EQ(p.r2, 60);
    EXPECT_EQ(p.gyro[0], 1);
    EXPECT_EQ(p.gyro[1], -1);
    EXPECT_EQ(p.accel[2], 8192);
    EXPECT_EQ(p.sensorTime, 0x12345678u);
    EXPECT_EQ(p.touch1, 0x05);
    EXPECT_EQ(p.touch1X, 1919);
    EXPECT_EQ(p.touch1Y, 1080);
    EXPECT_EQ(p.touch2, 0x80);
    EXPECT_EQ(p.status, 0x06);
}

TEST(PadReportTest, DualShock4TouchPacketChoiceAndSensorTime)
{
    for (uint8_t packets : {0, 1, 2, 3}) {
        std::vector<uint8_t> r(64, 0);
        r[5] = 0x08;
        r[10] = 0xFA, r[11] = 0xFF;  // sensor time 65,530
        r[33] = packets;
        const size_t used = packets == 2 ? 43 : packets == 3 ? 52 : 34;
        r[used + 1] = 0x03;
        r[used + 2] = 0x10, r[used + 3] = 0x02, r[used + 4] = 0x3A;  // x 0x210 = 528, y 0x3A0 = 928
        PadReport p;
        ASSERT_TRUE(ParseDualShock4Report(r.data(), r.size(), 20, &p));
        EXPECT_EQ(p.sensorTime, 65530u);
        EXPECT_EQ(p.touch1, 0x03) << int(packets);
        EXPECT_EQ(p.touch1X, 528) << int(packets);
        EXPECT_EQ(p.touch1Y, 928) << int(packets);
    }
}

TEST(PadReportTest, ShortReportsAreRefused)
{
    std::vector<uint8_t> r(64, 0);
    PadReport p;
    EXPECT_FALSE(ParseDualSenseReport(r.data(), kDualSenseReportMinimum - 1, &p));
    EXPECT_FALSE(ParseDualShock4Report(r.data(), kDualShock4ReportMinimum - 1, 20, &p));
    EXPECT_FALSE(ParseDualSenseReport(nullptr, 64, &p));
    EXPECT_TRUE(ParseDualSenseReport(r.data(), kDualSenseReportMinimum, &p));
}

}  // namespace
