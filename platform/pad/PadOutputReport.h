#pragma once
// The bytes that go to a pad: the USB output report as the driver builds it turned into what
// the device takes (its own report length over USB, 78 bytes with a CRC over Bluetooth), and
// the tables that turn 0..127 volumes into the bytes each product takes. Reentrant.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kPadBluetoothOutputLength = 78;

// `report`: the USB layout (id byte first, `length` bytes, or none for an empty report).
// Empty when the device's output report is shorter than the report or between the USB size
// and the Bluetooth size.
std::vector<uint8_t> BuildOutputWrite(const uint8_t* report, size_t length, uint16_t product, uint16_t deviceOutputLength);

enum class PadVolumeChannel { kSpeaker, kHeadset, kMicrophone };
uint8_t PadVolumeByte(bool dualSenseFamily, PadVolumeChannel channel, uint8_t volume);
