#pragma once
// The constant tables and the texel generators behind the noise tables: a permutation of 0..255,
// 256 values in (0, 1), 256 unit vectors in two, three and four dimensions, 454 points in the
// unit disc, the 4 x 4 dither pattern, the white noise (MT19937, seed 0) and the value noise
// (MT19937, seed 42) with its mip chain. Pure functions of no state; any thread.
#include <cstdint>
#include <vector>

namespace noise {

constexpr uint32_t kTableEntries = 256;
constexpr uint32_t kPoissonPoints = 454;
constexpr uint32_t kWhiteNoiseSize = 32;
constexpr uint32_t kValueNoiseSize = 256;
constexpr uint32_t kValueNoiseLevels = 9;

// The tables are made once on first use.
const uint32_t* Permutation();
const float* Values();
const float* Vectors2();  // 2 floats an entry
const float* Vectors3();  // 3 floats an entry
const float* Vectors4();  // 4 floats an entry
const float* PoissonPoints();  // x, y
extern const uint8_t kBlueNoise[16];

// The three 4096-byte constant-buffer images.
void FillTable0(uint8_t* out);
void FillTable1(uint8_t* out);
void FillTable2(uint8_t* out);
// 454 elements of (x, y, length).
void FillPoissonKernels(float* out);
// 32 x 32 bytes, row by row.
void FillWhiteNoise(uint8_t* out);

// The value noise: two 8-bit channels per texel (interleaved), one buffer per level, level 0
// 256 x 256 down to level 8 1 x 1.
std::vector<std::vector<uint8_t>> MakeValueNoise();
// Level 0 of the value noise before its second channel: the averaged samples, then stretched to
// the full range. `stretch` false leaves them as averaged (for tests).
void FillValueNoiseChannel0(uint8_t* out, bool stretch = true);
// Stretches a level's channel 0 (stride 2) to 0..255; a constant level is left as it is.
void StretchChannel(uint8_t* texels, uint32_t count, uint32_t stride);

}  // namespace noise
