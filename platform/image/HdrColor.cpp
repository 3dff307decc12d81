#include "platform/image/HdrColor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPqM1 = 0.15930176f;
constexpr float kPqM2 = 78.84375f;
constexpr float kPqC1 = 0.8359375f;
constexpr float kPqC2 = 18.8515625f;
constexpr float kPqC3 = 18.6875f;
// The largest PQ value tone-mapped as it is (about 1000 nits).
constexpr float kToneMapInputLimit = 0.6370792f;

// Above the knee a component is rolled off logarithmically: k + w (ln(x / k - 0.4) - ln 0.6).
float HdrKnee(float value, float knee)
{
    return knee + 0.6f * knee * std::log((value / knee - 0.4f) / 0.6f);
}

} // namespace

float PqToLinear(float value)
{
    const float p = std::pow(std::fabs(value), 0.012683313f);
    const float linear = std::pow(std::max(p - kPqC1, 0.0f) / (kPqC2 - kPqC3 * p), 6.277395f);
    return value < 0.0f ? -linear : linear;
}

float LinearToPq(float value)
{
    const float p = std::pow(std::fabs(value), kPqM1);
    const float pq = std::pow((kPqC1 + kPqC2 * p) / (1.0f + kPqC3 * p), kPqM2);
    return value < 0.0f ? -pq : pq;
}

void PqToLinear(float& red, float& green, float& blue)
{
    red = PqToLinear(red);
    green = PqToLinear(green);
    blue = PqToLinear(blue);
}

void LinearToPq(float& red, float& green, float& blue)
{
    red = LinearToPq(red);
    green = LinearToPq(green);
    blue = LinearToPq(blue);
}

void ToneMapHdrToSdr(float& red, float& green, float& blue)
{
    red = PqToLinear(std::clamp(red, 0.0f, kToneMapInputLimit));
    green = PqToLinear(std::clamp(green, 0.0f, kToneMapInputLimit));
    blue = PqToLinear(std::clamp(blue, 0.0f, kToneMapInputLimit));
    ToneMapLinearToDisplay(&red, &green, &blue, 1);
    red = std::pow(red, 0.45454544f);
    green = std::pow(green, 0.45454544f);
    blue = std::pow(blue, 0.45454544f);
}

void ToneMapLinearToDisplay(float* red, float* green, float* blue, uint32_t count)
{
    // The knee sits at 78 nits.
    static const float knee = LinearToPq(0.0078f);
    // 260 nits become white.
    constexpr float kScale = 10000.0f / 260.0f;
    for (uint32_t n = 0; n < count; ++n) {
        const float r = red[n], g = green[n], b = blue[n];
        float l = LinearToPq((1688.0f * r + 2146.0f * g + 262.0f * b) / 4096.0f);
        float m = LinearToPq((683.0f * r + 2951.0f * g + 462.0f * b) / 4096.0f);
        float s = LinearToPq((99.0f * r + 309.0f * g + 3688.0f * b) / 4096.0f);

        float i = 0.5f * l + 0.5f * m;
        float ct = 1.6137695f * l - 3.3234863f * m + 1.7097168f * s;
        float cp = 4.378174f * l - 4.2456055f * m - 0.13256836f * s;
        if (i > knee)
            i = HdrKnee(i, knee);
        if (ct >= knee)
            ct = HdrKnee(ct, knee);
        if (cp >= knee)
            cp = HdrKnee(cp, knee);

        l = PqToLinear(i + 0.008609f * ct + 0.11103f * cp);
        m = PqToLinear(i - 0.008609f * ct - 0.11103f * cp);
        s = PqToLinear(i + 0.560031f * ct - 0.320627f * cp);

        const float r2020 = 3.436607f * l - 2.506452f * m + 0.069845f * s;
        const float g2020 = -0.79133f * l + 1.9836f * m - 0.192271f * s;
        const float b2020 = -0.02595f * l - 0.098914f * m + 1.124864f * s;

        const float r709 = 1.660496f * r2020 - 0.587656f * g2020 - 0.07284f * b2020;
        const float g709 = -0.124547f * r2020 + 1.132895f * g2020 - 0.008348f * b2020;
        const float b709 = -0.018154f * r2020 - 0.100597f * g2020 + 1.118751f * b2020;
        red[n] = std::clamp(r709 * kScale, 0.0f, 1.0f);
        green[n] = std::clamp(g709 * kScale, 0.0f, 1.0f);
        blue[n] = std::clamp(b709 * kScale, 0.0f, 1.0f);
    }
}

const float* ToneMapLinearOfCodes()
{
    static const struct Table {
        Table()
        {
            for (uint32_t code = 0; code < 1024; ++code)
                linear[code] = PqToLinear(std::clamp(static_cast<float>(code) / 1023.0f, 0.0f, kToneMapInputLimit));
        }
        float linear[1024];
    } table;
    return table.linear;
}

uint8_t SdrGammaByte(float display)
{
    // Threshold b - 1: the smallest value whose gamma-encoded form rounds to b or more.
    static const struct Thresholds {
        Thresholds()
        {
            for (uint32_t byte = 1; byte < 256; ++byte) {
                float low = 0.0f, high = 1.0f;
                while (std::nextafter(low, 1.0f) < high) {
                    const float middle = std::max(std::nextafter(low, 1.0f), 0.5f * (low + high));
                    if (static_cast<uint32_t>(std::pow(middle, 0.45454544f) * 255.0f + 0.5f) >= byte)
                        high = middle;
                    else
                        low = middle;
                }
                value[byte - 1] = high;
            }
        }
        float value[255];
    } thresholds;
    if (!(display > 0.0f))
        return 0;
    uint32_t byte = 0;
    for (uint32_t stride = 128; stride != 0; stride >>= 1) {
        if (byte + stride <= 255 && thresholds.value[byte + stride - 1] <= display)
            byte += stride;
    }
    return static_cast<uint8_t>(byte);
}
