#pragma once
// The 64-bit FNV-1 hash (multiply by the prime, then exclusive-or each byte) the software
// device uses for blob check values and description digests.
#include <cstddef>
#include <cstdint>

namespace host::gpu {

constexpr uint64_t kBlobHashBasis = 0xCBF29CE484222325ull;

inline uint64_t HashBlob64(const void* data, size_t size, uint64_t hash = kBlobHashBasis)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash * 0x100000001B3ull) ^ bytes[i];
    return hash;
}

}  // namespace host::gpu
