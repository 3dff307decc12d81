#include "platform/core/Ray.h"

#include <xmmintrin.h>

namespace {

// Squared lengths below this are treated as zero: the direction would be noise.
constexpr float kMinimumSquaredLength = 8.881784e-12f;

// The processor's estimate of 1/sqrt(s) refined by one Newton-Raphson step; 0 for s <= 0.
float ReciprocalSquareRoot(float s) {
    if (s <= 0.0f) {
        return 0.0f;
    }
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
    return 0.5f * r * (3.0f - s * r * r);
}

}  // namespace

Ray* MakeRay(Ray* out, const float start[4], const float end[4]) {
    out->valid = 0;
    float d[4];
    for (int i = 0; i < 4; ++i) {
        d[i] = end[i] - start[i];
    }
    const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (s < kMinimumSquaredLength) {
        for (int i = 0; i < 4; ++i) {
            out->origin[i] = 0.0f;
            out->direction[i] = 0.0f;
        }
        return out;
    }
    const float r = ReciprocalSquareRoot(s);
    for (int i = 0; i < 3; ++i) {
        out->direction[i] = d[i] * r;
    }
    out->direction[3] = 0.0f;
    for (int i = 0; i < 4; ++i) {
        out->origin[i] = start[i];
    }
    out->valid = 1;
    return out;
}
