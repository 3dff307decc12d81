#include "render/core/NoiseTableData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

TEST(NoiseTableDataTest, FixedTablesKeepTheirLeadingRowsAndProperties)
{
    const uint32_t* permutation = noise::Permutation();
    const uint32_t leading[8] = {225, 155, 210, 108, 175, 199, 221, 144};
    EXPECT_TRUE(std::equal(leading, leading + 8, permutation));
    EXPECT_EQ(std::set<uint32_t>(permutation, permutation + 256).size(), 256u);
    EXPECT_EQ(*std::max_element(permutation, permutation + 256), 255u);
    EXPECT_FLOAT_EQ(noise::Values()[0], 0.341319f);
    EXPECT_FLOAT_EQ(noise::Vectors2()[2], 0.74158f);
    EXPECT_FLOAT_EQ(noise::Vectors3()[0], 0.628268f);
    EXPECT_FLOAT_EQ(noise::Vectors4()[3], 0.64066f);
    EXPECT_FLOAT_EQ(noise::PoissonPoints()[5], -0.774002f);
    for (uint32_t i = 0; i < 256; ++i) {
        EXPECT_GT(noise::Values()[i], 0.0f);
        EXPECT_LT(noise::Values()[i], 1.0f);
        const float* v2 = noise::Vectors2() + i * 2;
        const float* v3 = noise::Vectors3() + i * 3;
        const float* v4 = noise::Vectors4() + i * 4;
        EXPECT_NEAR(std::hypot(v2[0], v2[1]), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(std::sqrt(v3[0] * v3[0] + v3[1] * v3[1] + v3[2] * v3[2]), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(std::sqrt(v4[0] * v4[0] + v4[1] * v4[1] + v4[2] * v4[2] + v4[3] * v4[3]), 1.0f, 1e-5f) << i;
    }
    std::vector<float> kernels(noise::kPoissonPoints * 3);
    noise::FillPoissonKernels(kernels.data());
    for (uint32_t i = 0; i < noise::kPoissonPoints; ++i) {
        EXPECT_LT(kernels[i * 3 + 2], 1.0f) << i;
        EXPECT_FLOAT_EQ(kernels[i * 3 + 2], std::hypot(kernels[i * 3], kernels[i * 3 + 1])) << i;
    }
    // Table 0's first entry: the permutation value, the float, the 2-D vector.
    uint8_t table[4096];
    noise::FillTable0(table);
    uint32_t first = 0;
    float value = 0.0f;
    std::memcpy(&first, table, 4);
    std::memcpy(&value, table + 4, 4);
    EXPECT_EQ(first, 225u);
    EXPECT_FLOAT_EQ(value, 0.341319f);
}

TEST(NoiseTableDataTest, WhiteNoiseIsTheLowByteOfTheSeedZeroGenerator)
{
    uint8_t texels[32 * 32];
    noise::FillWhiteNoise(texels);
    std::mt19937 reference(0);
    for (uint32_t i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(texels[i], static_cast<uint8_t>(reference() & 0xFF)) << i;
    EXPECT_EQ(noise::kBlueNoise[5], 7 * 16);
}

TEST(NoiseTableDataTest, ValueNoiseIsStretchedAndItsMipsAreIntegerMeans)
{
    const std::vector<std::vector<uint8_t>> levels = noise::MakeValueNoise();
    ASSERT_EQ(levels.size(), 9u);
    const std::vector<uint8_t>& top = levels[0];
    uint8_t lo = 255;
    uint8_t hi = 0;
    for (uint32_t i = 0; i < 256 * 256; ++i) {
        lo = std::min(lo, top[i * 2]);
        hi = std::max(hi, top[i * 2]);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
    // Channel 1 is channel 0 moved by 32 texels in both directions.
    EXPECT_EQ(top[(5 * 256 + 7) * 2 + 1], top[(37 * 256 + 39) * 2]);
    EXPECT_EQ(top[(250 * 256 + 240) * 2 + 1], top[(26 * 256 + 16) * 2]);
    ASSERT_EQ(levels[8].size(), 2u);
    const std::vector<uint8_t>& above = levels[7];
    for (uint32_t c = 0; c < 2; ++c)
        EXPECT_EQ(levels[8][c], (above[c] + above[2 + c] + above[4 + c] + above[6 + c]) >> 2);
}

TEST(NoiseTableDataTest, AConstantLevelIsLeftAsItIs)
{
    // Stretching divides by the level's range: a level without one stays unchanged.
    uint8_t texels[8] = {40, 1, 40, 2, 40, 3, 40, 4};
    noise::StretchChannel(texels, 4, 2);
    const uint8_t expected[8] = {40, 1, 40, 2, 40, 3, 40, 4};
    EXPECT_TRUE(std::equal(texels, texels + 8, expected));
    uint8_t ramp[3] = {10, 20, 30};
    noise::StretchChannel(ramp, 3, 1);
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[1], 127);
    EXPECT_EQ(ramp[2], 255);
}

}  // namespace
