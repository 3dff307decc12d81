#pragma once
// Improved gradient noise in one and three dimensions, and three-dimensional noise with its
// derivatives, over the published 256-entry permutation. Pure functions: any thread.
#include <cstdint>

struct Vector3;

// One-dimensional gradient noise in [-1, 1]; 0 at every integer.
float Noise1(float x);
// Three-dimensional improved noise in [-1, 1]; 0 at every integer lattice point.
float Noise3(float x, float y, float z);
// The noise at point x frequency in out[0] and its three derivative values in out[1..3] (each
// scaled by the fade slope and the frequency, so 0 at lattice points).
void Noise3WithDerivatives(float out[4], const Vector3& point, float frequency);

// The permutation entry of index 0..511 (the table is stored twice in a row).
uint8_t NoisePermutation(uint32_t index);
// The gradient of a hash's low four bits (twelve edge directions and four repeats).
void NoiseGradient(uint32_t hash, float gradient[3]);

// The one-dimensional gradient noise under the name the render-side components use (period 256).
inline float GradientNoise1D(float x)
{
    return Noise1(x);
}
