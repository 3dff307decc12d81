#pragma once
// A ray for ray casts: origin, unit direction (w = 0) and a valid flag. MakeRay builds it from
// two points; points closer than about 3e-6 give an all-zero, invalid ray.
#include <cstdint>

struct alignas(16) Ray {
    float origin[4];
    float direction[4];
    uint8_t valid;
};

// Only x, y and z take part in the length; a difference in w alone is a zero-length ray.
Ray* MakeRay(Ray* out, const float start[4], const float end[4]);
