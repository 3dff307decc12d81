#include "render/core/NoiseTableData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

namespace noise {

const uint8_t kBlueNoise[16] = {0, 144, 32, 160, 208, 112, 240, 64, 96, 176, 16, 192, 224, 48, 128, 80};

namespace {

struct Tables {
    uint32_t permutation[kTableEntries];
    float values[kTableEntries];
    float vectors2[kTableEntries * 2];
    float vectors3[kTableEntries * 3];
    float vectors4[kTableEntries * 4];
    float points[kPoissonPoints * 2];
};

// The leading rows are fixed; the rest come from a fixed-seed generator, so every run (and every
// build) has the same tables.
constexpr uint32_t kLeadingPermutation[8] = {225, 155, 210, 108, 175, 199, 221, 144};
constexpr float kLeadingValues[4] = {0.341319f, 0.3043f, 0.506607f, 0.309f};
constexpr float kLeadingVectors2[4] = {-0.406348f, -0.913718f, 0.74158f, -0.670865f};
constexpr float kLeadingVector3[3] = {0.628268f, -0.230803f, -0.742973f};
constexpr float kLeadingVector4[4] = {0.481689f, -0.174995f, 0.571758f, 0.64066f};
constexpr float kLeadingPoints[6] = {-0.717832f, 0.465862f, 0.629774f, 0.35777f, -0.204037f, -0.774002f};
constexpr uint32_t kTableSeed = 0x4E4F4953;

void Normalise(float* v, uint32_t n)
{
    float length = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        length += v[i] * v[i];
    length = std::sqrt(length);
    for (uint32_t i = 0; i < n; ++i)
        v[i] /= length;
}

// A direction from a standard-normal draw per component (never the zero vector).
void RandomUnitVector(std::mt19937& random, float* v, uint32_t n)
{
    std::normal_distribution<float> normal(0.0f, 1.0f);
    float length = 0.0f;
    do {
        length = 0.0f;
        for (uint32_t i = 0; i < n; ++i) {
            v[i] = normal(random);
            length += v[i] * v[i];
        }
    } while (length < 1e-6f);
    Normalise(v, n);
}

Tables MakeTables()
{
    Tables t{};
    std::mt19937 random(kTableSeed);
    std::vector<uint32_t> rest;
    for (uint32_t v = 0; v < kTableEntries; ++v)
        if (std::find(std::begin(kLeadingPermutation), std::end(kLeadingPermutation), v) == std::end(kLeadingPermutation))
            rest.push_back(v);
    std::shuffle(rest.begin(), rest.end(), random);
    std::copy(std::begin(kLeadingPermutation), std::end(kLeadingPermutation), t.permutation);
    std::copy(rest.begin(), rest.end(), t.permutation + 8);

    std::uniform_real_distribution<float> unit(0.0257f, 0.9967f);
    std::copy(std::begin(kLeadingValues), std::end(kLeadingValues), t.values);
    for (uint32_t i = 4; i < kTableEntries; ++i)
        t.values[i] = unit(random);

    std::copy(std::begin(kLeadingVectors2), std::end(kLeadingVectors2), t.vectors2);
    for (uint32_t i = 2; i < kTableEntries; ++i)
        RandomUnitVector(random, &t.vectors2[i * 2], 2);
    std::copy(std::begin(kLeadingVector3), std::end(kLeadingVector3), t.vectors3);
    for (uint32_t i = 1; i < kTableEntries; ++i)
        RandomUnitVector(random, &t.vectors3[i * 3], 3);
    std::copy(std::begin(kLeadingVector4), std::end(kLeadingVector4), t.vectors4);
    for (uint32_t i = 1; i < kTableEntries; ++i)
        RandomUnitVector(random, &t.vectors4[i * 4], 4);

    std::copy(std::begin(kLeadingPoints), std::end(kLeadingPoints), t.points);
    std::uniform_real_distribution<float> square(-0.9998f, 0.9998f);
    for (uint32_t i = 3; i < kPoissonPoints; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        float r = 0.0f;
        do {
            x = square(random);
            y = square(random);
            r = std::sqrt(x * x + y * y);
        } while (r < 0.0676f || r > 0.9998f);
        t.points[i * 2] = x;
        t.points[i * 2 + 1] = y;
    }
    return t;
}

const Tables& GetTables()
{
    static const Tables tables = MakeTables();
    return tables;
}

void PutFloat(uint8_t* out, float value)
{
    std::memcpy(out, &value, 4);
}

}  // namespace

const uint32_t* Permutation() { return GetTables().permutation; }
const float* Values() { return GetTables().values; }
const float* Vectors2() { return GetTables().vectors2; }
const float* Vectors3() { return GetTables().vectors3; }
const float* Vectors4() { return GetTables().vectors4; }
const float* PoissonPoints() { return GetTables().points; }

void FillTable0(uint8_t* out)
{
    const Tables& t = GetTables();
    for (uint32_t i = 0; i < kTableEntries; ++i) {
        uint8_t* entry = out + i * 16;
        std::memcpy(entry, &t.permutation[i], 4);
        PutFloat(entry + 4, t.values[i]);
        PutFloat(entry + 8, t.vectors2[i * 2]);
        PutFloat(entry + 12, t.vectors2[i * 2 + 1]);
    }
}

void FillTable1(uint8_t* out)
{
    const Tables& t = GetTables();
    for (uint32_t i = 0; i < kTableEntries; ++i) {
        uint8_t* entry = out + i * 16;
        for (uint32_t c = 0; c < 3; ++c)
            PutFloat(entry + c * 4, t.vectors3[i * 3 + c]);
        std::memset(entry + 12, 0, 4);
    }
}

void FillTable2(uint8_t* out)
{
    const Tables& t = GetTables();
    for (uint32_t i = 0; i < kTableEntries; ++i)
        for (uint32_t c = 0; c < 4; ++c)
            PutFloat(out + i * 16 + c * 4, t.vectors4[i * 4 + c]);
}

void FillPoissonKernels(float* out)
{
    const Tables& t = GetTables();
    for (uint32_t i = 0; i < kPoissonPoints; ++i) {
        const float x = t.points[i * 2];
        const float y = t.points[i * 2 + 1];
        out[i * 3] = x;
        out[i * 3 + 1] = y;
        out[i * 3 + 2] = std::sqrt(x * x + y * y);
    }
}

void FillWhiteNoise(uint8_t* out)
{
    std::mt19937 random(0);
    for (uint32_t i = 0; i < kWhiteNoiseSize * kWhiteNoiseSize; ++i)
        out[i] = static_cast<uint8_t>(random() & 0xFF);
}

void StretchChannel(uint8_t* texels, uint32_t count, uint32_t stride)
{
    uint8_t lo = 255;
    uint8_t hi = 0;
    for (uint32_t i = 0; i < count; ++i) {
        lo = std::min(lo, texels[i * stride]);
        hi = std::max(hi, texels[i * stride]);
    }
    // A constant level has no range to stretch (and dividing by it would be by zero).
    if (hi == lo)
        return;
    const float scale = 255.0f / static_cast<float>(hi - lo);
    for (uint32_t i = 0; i < count; ++i) {
        const float value = scale * static_cast<float>(texels[i * stride] - lo);
        texels[i * stride] = static_cast<uint8_t>(std::min(255u, static_cast<uint32_t>(value)));
    }
}

void FillValueNoiseChannel0(uint8_t* out, bool stretch)
{
    constexpr uint32_t n = kValueNoiseSize;
    std::vector<float> grid(n * n);
    std::mt19937 random(42);
    for (float& g : grid)
        g = static_cast<float>((static_cast<double>(random()) + 0.5) * (1.0 / 4294967296.0));
    const auto at = [&grid](int64_t row, int64_t column) {
        return grid[static_cast<size_t>(((row % n + n) % n) * n + ((column % n + n) % n))];
    };
    const auto sample = [&at](float x, float y) {
        x = std::fabs(x);
        y = std::fabs(y);
        const float r = std::floor(y);
        const float c = std::floor(x);
        const float fy = y - r;
        const float fx = x - c;
        const int64_t ri = static_cast<int64_t>(r);
        const int64_t ci = static_cast<int64_t>(c);
        return fy * fx * at(ri, ci) + (1.0f - fy) * fx * at(ri - 1, ci) + fy * (1.0f - fx) * at(ri, ci - 1) +
               (1.0f - fy) * (1.0f - fx) * at(ri - 1, ci - 1);
    };
    for (uint32_t l = 0; l < n; ++l) {
        for (uint32_t m = 0; m < n; ++m) {
            const float fm = static_cast<float>(m);
            const float fl = static_cast<float>(l);
            float v = (sample(fm - 0.5f, fl + 0.5f) + sample(fm - 0.5f, fl - 0.5f) + sample(fm + 0.5f, fl - 0.5f) +
                       sample(fm + 0.5f, fl + 0.5f)) /
                      4.0f;
            v = std::clamp(v, 0.0f, 1.0f);
            out[l * n + m] = static_cast<uint8_t>(v * 255.0f);
        }
    }
    if (stretch)
        StretchChannel(out, n * n, 1);
}

std::vector<std::vector<uint8_t>> MakeValueNoise()
{
    constexpr uint32_t n = kValueNoiseSize;
    std::vector<std::vector<uint8_t>> levels(kValueNoiseLevels);
    std::vector<uint8_t> channel0(n * n);
    FillValueNoiseChannel0(channel0.data());
    levels[0].resize(n * n * 2);
    for (uint32_t l = 0; l < n; ++l)
        for (uint32_t m = 0; m < n; ++m) {
            levels[0][(l * n + m) * 2] = channel0[l * n + m];
            levels[0][(l * n + m) * 2 + 1] = channel0[((l + 32) % n) * n + (m + 32) % n];
        }
    for (uint32_t level = 1; level < kValueNoiseLevels; ++level) {
        const uint32_t size = n >> level;
        const uint32_t above = size * 2;
        const std::vector<uint8_t>& source = levels[level - 1];
        levels[level].resize(size * size * 2);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
                for (uint32_t c = 0; c < 2; ++c) {
                    const uint32_t sum = source[((2 * y) * above + 2 * x) * 2 + c] +
                                         source[((2 * y) * above + 2 * x + 1) * 2 + c] +
                                         source[((2 * y + 1) * above + 2 * x) * 2 + c] +
                                         source[((2 * y + 1) * above + 2 * x + 1) * 2 + c];
                    levels[level][(y * size + x) * 2 + c] = static_cast<uint8_t>(sum >> 2);
                }
    }
    return levels;
}

}  // namespace noise
