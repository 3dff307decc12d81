#include "platform/core/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(HalfFloatTest, ConvertsByTruncation)
{
    struct Case {
        float value;
        uint16_t expected;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7BFF},   // truncation, not rounding to infinity
        {65536.0f, 0x7C00},
        {131072.0f, 0x7C00},
        {-131072.0f, 0xFC00},
        {1e-8f, 0x0000},
        {-1e-8f, 0x8000},
        {6.103515625e-05f, 0x0400},   // smallest normal half
        {3.0517578125e-05f, 0x0200},  // half subnormal
        {5.9604645e-08f, 0x0001},     // smallest half subnormal
        {1.0e-40f, 0x0000},           // float subnormal
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
        {1.00097656f, 0x3C01},
        {1.0009f, 0x3C00},            // below the next half: truncated
    };
    for (const Case& c : cases) {
        uint16_t half = 0xABCD;
        FloatToHalf(&half, c.value);
        EXPECT_EQ(half, c.expected) << c.value;
    }
}

}  // namespace

TEST(HalfToFloatTest, EveryFiniteHalfRoundTripsThroughFloat)
{
    for (uint32_t h = 0; h < 0x10000u; ++h) {
        if ((h & 0x7C00u) == 0x7C00u && (h & 0x3FFu) != 0) {
            EXPECT_TRUE(std::isnan(HalfToFloat(static_cast<uint16_t>(h))));
            continue;
        }
        uint16_t back = 0;
        FloatToHalf(&back, HalfToFloat(static_cast<uint16_t>(h)));
        ASSERT_EQ(back, h) << h;
    }
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0xC000), -2.0f);
    EXPECT_EQ(HalfToFloat(0x0001), 5.9604645e-8f);
}
