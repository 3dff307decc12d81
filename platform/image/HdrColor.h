#pragma once
// The colour curves of HDR screenshots: the SMPTE ST 2084 (PQ) transfer functions, 1.0 standing
// for 10000 nits, and the tone map from PQ-encoded BT.2020 to gamma-2.2 BT.709 in [0, 1] (an
// ICtCp knee above 78 nits, 260 nits becoming white). Pure functions, any thread.
#include <cstdint>

// Per channel, sign kept.
void PqToLinear(float& red, float& green, float& blue);
void LinearToPq(float& red, float& green, float& blue);
float PqToLinear(float value);
float LinearToPq(float value);
void ToneMapHdrToSdr(float& red, float& green, float& blue);
// The tone map between its first and last steps: from linear BT.2020 light (the PQ input already
// clamped and brought through PqToLinear) to linear BT.709 in [0, 1], `count` pixels in place.
void ToneMapLinearToDisplay(float* red, float* green, float* blue, uint32_t count);
// The last step (gamma 2.2) and the 8-bit conversion of a display value in [0, 1]: the byte that
// rounding its gamma-encoded form gives, found among 255 thresholds.
uint8_t SdrGammaByte(float display);
// PqToLinear of the clamped tone-map input of each 10-bit unorm code: the first step of the tone
// map for 10-bit captures, from a table built once.
const float* ToneMapLinearOfCodes();
