#pragma once
// Rounding a size or an address to a multiple (any multiple, not only powers of two).
#include <cstdint>

constexpr uint64_t RoundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }
constexpr uint64_t RoundDown(uint64_t value, uint64_t multiple) { return value / multiple * multiple; }
