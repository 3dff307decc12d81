#pragma once
// The standard CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320) with the usual pre- and
// post-inversion around `previous`, so that calls chain: Crc32(Crc32(0, A), B) equals
// Crc32(0, A followed by B). A previous value of 0 starts a new CRC. Reentrant.
#include <cstddef>
#include <cstdint>

uint32_t Crc32(uint32_t previous, const void* data, size_t length);
