#pragma once
// Bounds-checked reads of the map-data files: every offset, size and count a file gives is
// checked against the bytes there are before anything is read through it.
#include <cstdint>
#include <cstring>

#include "platform/core/Result.h"

// A map-data file whose bytes do not hold what it says (or a missing data block).
constexpr Result kResultMapDataBad = ResultCode(0x96150023);
// A buffer of a map-data file could not be had (or a listed block is empty).
constexpr Result kResultMapDataNoMemory = ResultCode(0x96120001);

namespace map_data {

inline uint32_t Read32(const uint8_t* bytes, uint64_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

inline uint16_t Read16(const uint8_t* bytes, uint64_t offset)
{
    uint16_t value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

inline float ReadFloat(const uint8_t* bytes, uint64_t offset)
{
    float value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

// True when `count` items of `itemSize` bytes from `offset` lie within `total` bytes.
inline bool Fits(uint64_t offset, uint64_t count, uint64_t itemSize, uint64_t total)
{
    if (offset > total) {
        return false;
    }
    return itemSize == 0 || count <= (total - offset) / itemSize;
}

// The zero-terminated text at `offset`, or null when it does not end within `total` bytes.
inline const char* TextAt(const uint8_t* bytes, uint64_t offset, uint64_t total)
{
    if (offset >= total || std::memchr(bytes + offset, 0, total - offset) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(bytes + offset);
}

}  // namespace map_data
