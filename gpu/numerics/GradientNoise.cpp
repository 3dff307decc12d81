#include "gpu/numerics/GradientNoise.h"

#include "platform/core/Vector3.h"

#include <cmath>

namespace {

// The published improved-noise permutation.
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr int8_t kGradients[16][3] = {{1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                      {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                      {1, 1, 0},  {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};

inline uint32_t Perm(uint32_t index)
{
    return kPermutation[index & 255];
}

inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float FadeSlope(float t)
{
    return 30.0f * t * t * (t - 1.0f) * (t - 1.0f);
}

inline float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

inline float GradientDot(uint32_t hash, float x, float y, float z)
{
    const int8_t* g = kGradients[hash & 15];
    return g[0] * x + g[1] * y + g[2] * z;
}

// The lattice cell of a point: the corner's index (mod 256) and the fraction inside the cell.
struct NoiseCell {
    uint32_t index[3];
    float fraction[3];
    // Hashes of the corners, ordered by (x, y, z) bits: corner c has x = c & 1, y = c >> 1 & 1, z = c >> 2.
    uint32_t hash[8];
};

NoiseCell LocateNoiseCell(float x, float y, float z)
{
    NoiseCell cell;
    const float p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        const float whole = std::floor(p[a]);
        cell.index[a] = static_cast<uint32_t>(static_cast<int32_t>(whole)) & 255;
        cell.fraction[a] = p[a] - whole;
    }
    const uint32_t X = cell.index[0], Y = cell.index[1], Z = cell.index[2];
    const uint32_t A = Perm(X) + Y, AA = Perm(A) + Z, AB = Perm(A + 1) + Z;
    const uint32_t B = Perm(X + 1) + Y, BA = Perm(B) + Z, BB = Perm(B + 1) + Z;
    const uint32_t hashes[8] = {Perm(AA), Perm(BA), Perm(AB), Perm(BB), Perm(AA + 1), Perm(BA + 1), Perm(AB + 1), Perm(BB + 1)};
    for (int c = 0; c < 8; ++c)
        cell.hash[c] = hashes[c];
    return cell;
}

}  // namespace

uint8_t NoisePermutation(uint32_t index)
{
    return kPermutation[index & 255];
}

void NoiseGradient(uint32_t hash, float gradient[3])
{
    for (int a = 0; a < 3; ++a)
        gradient[a] = kGradients[hash & 15][a];
}

float Noise1(float x)
{
    const float whole = std::floor(x);
    const uint32_t i = static_cast<uint32_t>(static_cast<int32_t>(whole)) & 255;
    const float f = x - whole;
    const float g0 = (Perm(i) & 1) != 0 ? -f : f;
    const float g1 = (Perm(i + 1) & 1) != 0 ? 1.0f - f : f - 1.0f;
    return g0 + Fade(f) * (g1 - g0);
}

float Noise3(float x, float y, float z)
{
    const NoiseCell cell = LocateNoiseCell(x, y, z);
    const float fx = cell.fraction[0], fy = cell.fraction[1], fz = cell.fraction[2];
    const float u = Fade(fx), v = Fade(fy), w = Fade(fz);
    float n[8];
    for (int c = 0; c < 8; ++c)
        n[c] = GradientDot(cell.hash[c], fx - (c & 1), fy - ((c >> 1) & 1), fz - (c >> 2));
    return Lerp(w, Lerp(v, Lerp(u, n[0], n[1]), Lerp(u, n[2], n[3])), Lerp(v, Lerp(u, n[4], n[5]), Lerp(u, n[6], n[7])));
}

void Noise3WithDerivatives(float out[4], const Vector3& point, float frequency)
{
    const NoiseCell cell = LocateNoiseCell(point.x * frequency, point.y * frequency, point.z * frequency);
    const float f[3] = {cell.fraction[0], cell.fraction[1], cell.fraction[2]};
    const float weight[3] = {Fade(f[0]), Fade(f[1]), Fade(f[2])};
    float n[8];
    float g[8][3];
    for (int c = 0; c < 8; ++c) {
        NoiseGradient(cell.hash[c], g[c]);
        n[c] = g[c][0] * (f[0] - (c & 1)) + g[c][1] * (f[1] - ((c >> 1) & 1)) + g[c][2] * (f[2] - (c >> 2));
    }
    // Corner names by (x, y, z) bits: n[1] is N100, n[2] N010, n[4] N001.
    const float k1 = n[1] - n[0], k2 = n[2] - n[0], k3 = n[4] - n[0];
    const float k4 = n[3] - n[2] - n[1] + n[0];
    const float k5 = n[5] - n[4] - n[1] + n[0];
    const float k6 = n[6] - n[4] - n[2] + n[0];
    const float k7 = n[7] - n[6] - n[5] + n[4] - n[3] + n[2] + n[1] - n[0];
    const float u = weight[0], v = weight[1], w = weight[2];
    out[0] = n[0] + u * k1 + v * (k2 + u * k4) + w * (k3 + u * k5 + v * (k6 + u * k7));
    // The partial derivative of the blend with respect to each axis's weight.
    const float blendSlope[3] = {k1 + v * k4 + w * k5 + v * w * k7, k2 + u * k4 + w * k6 + u * w * k7,
                                 k3 + u * k5 + v * k6 + u * v * k7};
    for (int a = 0; a < 3; ++a) {
        const float g000 = g[0][a], g100 = g[1][a], g010 = g[2][a], g110 = g[3][a];
        const float g001 = g[4][a], g101 = g[5][a], g011 = g[6][a], g111 = g[7][a];
        const float gradientBlend =
            g000 + u * (g100 - g000) + v * ((g010 - g000) + u * (g110 - g010 - g100 + g000)) +
            w * ((g001 - g000) + u * (g101 - g001 - g100 + g000) +
                 v * ((g011 - g001 - g010 + g000) + u * (g111 - g011 - g101 + g001 - g110 + g010 + g100 - g000)));
        out[1 + a] = (gradientBlend + blendSlope[a]) * FadeSlope(f[a]) * frequency;
    }
}
