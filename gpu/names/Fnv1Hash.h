#pragma once
// FNV-1 hashes (multiply by the prime, then exclusive-or each byte), the hash of the GPU layer's
// name tables, layout caches and pipeline files.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kFnv1Basis32 = 0x811C9DC5u;
constexpr uint32_t kFnv1Prime32 = 0x01000193u;
constexpr uint64_t kFnv1Basis64 = 0xCBF29CE484222325ull;
constexpr uint64_t kFnv1Prime64 = 0x100000001B3ull;

inline uint32_t Fnv1Hash32(const void* data, size_t size, uint32_t hash = kFnv1Basis32)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash * kFnv1Prime32) ^ bytes[i];
    return hash;
}

inline uint64_t Fnv1Hash64(const void* data, size_t size, uint64_t hash = kFnv1Basis64)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash * kFnv1Prime64) ^ bytes[i];
    return hash;
}
