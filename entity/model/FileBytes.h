#pragma once
// Little-endian reads and range checks over a loaded file block, for the model-set and model
// extension parsers. A FileSpan is the block and its size; every check answers false rather
// than read outside it.
#include <cstdint>
#include <cstring>

namespace model_bytes {

inline int32_t I32(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

inline float F32(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

inline double F64(const uint8_t* at)
{
    double value;
    std::memcpy(&value, at, 8);
    return value;
}

struct FileSpan {
    const uint8_t* data = nullptr;
    uint64_t size = 0;

    // [offset, offset + length) lies within the block.
    bool Holds(int64_t offset, int64_t length) const
    {
        return offset >= 0 && length >= 0 && static_cast<uint64_t>(offset) <= size &&
               static_cast<uint64_t>(length) <= size - static_cast<uint64_t>(offset);
    }
    // `base` + the int32 stored at `field` (both block offsets); false when the field does not
    // lie within the block.
    bool Follow(int64_t field, int64_t base, int64_t* out) const
    {
        if (!Holds(field, 4)) {
            return false;
        }
        *out = base + I32(data + field);
        return true;
    }
    // A zero-terminated text starts at `offset` and ends within the block.
    bool HoldsText(int64_t offset) const
    {
        return Holds(offset, 1) && std::memchr(data + offset, 0, static_cast<size_t>(size - static_cast<uint64_t>(offset))) != nullptr;
    }
};

}  // namespace model_bytes
