#include "gpu/numerics/GradientNoise.h"

#include "platform/core/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The reference implementation's gradient selection, written from its bit tests rather than a
// table, and its noise built on it: a second road to the same numbers.
float ReferenceGradient(uint32_t hash, float x, float y, float z)
{
    const uint32_t h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

float ReferenceFade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float ReferenceLerp(float t, float a, float b)
{
    return a + t * (b - a);
}

float ReferenceNoise(float x, float y, float z)
{
    auto p = [](uint32_t i) { return static_cast<uint32_t>(NoisePermutation(i)); };
    const int X = static_cast<int>(std::floor(x)) & 255, Y = static_cast<int>(std::floor(y)) & 255,
              Z = static_cast<int>(std::floor(z)) & 255;
    x -= std::floor(x);
    y -= std::floor(y);
    z -= std::floor(z);
    const float u = ReferenceFade(x), v = ReferenceFade(y), w = ReferenceFade(z);
    const uint32_t A = p(X) + Y, AA = p(A) + Z, AB = p(A + 1) + Z, B = p(X + 1) + Y, BA = p(B) + Z, BB = p(B + 1) + Z;
    return ReferenceLerp(
        w,
        ReferenceLerp(v, ReferenceLerp(u, ReferenceGradient(p(AA), x, y, z), ReferenceGradient(p(BA), x - 1, y, z)),
                      ReferenceLerp(u, ReferenceGradient(p(AB), x, y - 1, z), ReferenceGradient(p(BB), x - 1, y - 1, z))),
        ReferenceLerp(v,
                      ReferenceLerp(u, ReferenceGradient(p(AA + 1), x, y, z - 1),
                                    ReferenceGradient(p(BA + 1), x - 1, y, z - 1)),
                      ReferenceLerp(u, ReferenceGradient(p(AB + 1), x, y - 1, z - 1),
                                    ReferenceGradient(p(BB + 1), x - 1, y - 1, z - 1))));
}

TEST(GradientNoiseTest, ThePermutationHoldsEveryByteOnceAndStartsAsPublished)
{
    bool seen[256] = {};
    for (uint32_t i = 0; i < 256; ++i) {
        EXPECT_FALSE(seen[NoisePermutation(i)]) << i;
        seen[NoisePermutation(i)] = true;
        EXPECT_EQ(NoisePermutation(i), NoisePermutation(i + 256));
    }
    const uint8_t start[8] = {151, 160, 137, 91, 90, 15, 131, 13};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(NoisePermutation(i), start[i]);
}

TEST(GradientNoiseTest, TheGradientTableMatchesTheReferenceBitTests)
{
    for (uint32_t h = 0; h < 16; ++h) {
        float g[3];
        NoiseGradient(h, g);
        EXPECT_EQ(g[0] * 0.25f + g[1] * 0.5f + g[2] * 2.0f, ReferenceGradient(h, 0.25f, 0.5f, 2.0f)) << h;
    }
}

TEST(GradientNoiseTest, NoiseIsZeroAtLatticePoints)
{
    for (int i = -300; i <= 300; i += 7) {
        EXPECT_EQ(Noise1(static_cast<float>(i)), 0.0f) << i;
        EXPECT_EQ(Noise3(static_cast<float>(i), static_cast<float>(i / 3), static_cast<float>(-i)), 0.0f) << i;
        float out[4];
        Noise3WithDerivatives(out, Vector3{static_cast<float>(i), 2.0f, -5.0f}, 1.0f);
        for (float value : out)
            EXPECT_EQ(value, 0.0f) << i;
    }
}

TEST(GradientNoiseTest, Noise3EqualsTheReferenceAndStaysInRange)
{
    EXPECT_FLOAT_EQ(Noise3(0.5f, 0.5f, 0.5f), ReferenceNoise(0.5f, 0.5f, 0.5f));
    std::mt19937 random(31);
    std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f);
    for (int i = 0; i < 2000; ++i) {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        const float n = Noise3(x, y, z);
        EXPECT_NEAR(n, ReferenceNoise(x, y, z), 1e-5f) << x << " " << y << " " << z;
        EXPECT_LE(std::fabs(n), 1.0f);
        EXPECT_LE(std::fabs(Noise1(x)), 1.0f);
    }
}

TEST(GradientNoiseTest, TheValueOfNoiseWithDerivativesIsNoise3AtTheScaledPoint)
{
    const Vector3 points[] = {{0.3f, 1.7f, -2.2f}, {10.5f, 0.25f, 3.75f}, {-7.1f, -0.4f, 99.9f}};
    for (const Vector3& p : points) {
        float out[4];
        Noise3WithDerivatives(out, p, 2.0f);
        EXPECT_NEAR(out[0], Noise3(p.x * 2.0f, p.y * 2.0f, p.z * 2.0f), 1e-5f);
    }
    // Half way across a cell the fade slope is 30/16: derivatives are not all zero there.
    float out[4];
    Noise3WithDerivatives(out, Vector3{0.5f, 0.5f, 0.5f}, 1.0f);
    EXPECT_NE(out[1] * out[1] + out[2] * out[2] + out[3] * out[3], 0.0f);
}

TEST(GradientNoiseTest, Noise1BlendsTheTwoSignedSlopes)
{
    // At x = 0.5 the fade is 0.5: the result is the mean of the two end gradients' values.
    const float g0 = (NoisePermutation(0) & 1) != 0 ? -0.5f : 0.5f;
    const float g1 = (NoisePermutation(1) & 1) != 0 ? 0.5f : -0.5f;
    EXPECT_FLOAT_EQ(Noise1(0.5f), 0.5f * (g0 + g1));
}

}  // namespace
