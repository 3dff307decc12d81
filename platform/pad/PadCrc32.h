#pragma once
// PadCrc32: the check of a PlayStation pad's Bluetooth reports: the CRC-32 of one seed byte
// followed by the report without its last four bytes, which hold the CRC (least significant
// byte first). Seeds: input reports, output reports, features read, features sent.
#include <cstddef>
#include <cstdint>

constexpr uint8_t kPadCrcSeedInput = 0xA1;
constexpr uint8_t kPadCrcSeedOutput = 0xA2;
constexpr uint8_t kPadCrcSeedFeatureIn = 0xA3;
constexpr uint8_t kPadCrcSeedFeatureOut = 0x53;

// `size` counts the four CRC bytes; reports shorter than five bytes have no CRC (0).
uint32_t PadCrc32(uint8_t seed, const uint8_t* report, size_t size);
bool PadCrc32Matches(uint8_t seed, const uint8_t* report, size_t size);
void PadCrc32Store(uint8_t seed, uint8_t* report, size_t size);
