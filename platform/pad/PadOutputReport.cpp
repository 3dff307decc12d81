#include "platform/pad/PadOutputReport.h"

#include <algorithm>
#include <cstring>

#include "platform/pad/PadCrc32.h"
#include "platform/pad/PadSlot.h"

namespace {

// The telling points of each table (index, value); values in between rise linearly, and the
// DualSense tables hold runs of five equal values.
struct VolumePoint {
    uint8_t index;
    uint8_t value;
};
constexpr VolumePoint kDualSenseSpeaker[] = {{0, 0}, {4, 61}, {32, 80}, {64, 88}, {96, 94}, {127, 100}};
constexpr VolumePoint kDualSenseHeadset[] = {{0, 0}, {4, 32}, {32, 53}, {64, 75}, {96, 87}, {127, 99}};
constexpr VolumePoint kMicrophone[] = {{0, 0}, {4, 25}, {32, 34}, {64, 44}, {96, 54}, {127, 64}};
constexpr VolumePoint kDualShock4Speaker[] = {{0, 0}, {4, 35}, {32, 59}, {64, 66}, {96, 73}, {127, 79}};
constexpr VolumePoint kDualShock4Headset[] = {{0, 0}, {4, 11}, {32, 31}, {64, 48}, {96, 61}, {127, 73}};

uint8_t Interpolate(const VolumePoint (&points)[6], int32_t index)
{
    for (size_t i = 1; i < 6; ++i) {
        if (index <= points[i].index) {
            const VolumePoint& a = points[i - 1];
            const VolumePoint& b = points[i];
            return static_cast<uint8_t>(a.value + (b.value - a.value) * (index - a.index) / (b.index - a.index));
        }
    }
    return points[5].value;
}

}  // namespace

uint8_t PadVolumeByte(bool dualSenseFamily, PadVolumeChannel channel, uint8_t volume)
{
    const int32_t index = std::min<int32_t>(volume, 127);
    if (channel == PadVolumeChannel::kMicrophone)
        return Interpolate(kMicrophone, index);
    if (!dualSenseFamily)
        return Interpolate(channel == PadVolumeChannel::kSpeaker ? kDualShock4Speaker : kDualShock4Headset, index);
    const auto& table = channel == PadVolumeChannel::kSpeaker ? kDualSenseSpeaker : kDualSenseHeadset;
    // Runs of five: an index between two telling points takes the value at the start of its run
    // (not before the lower point), so the table still rises and meets every telling point.
    for (size_t i = 1; i < 6; ++i) {
        if (index <= table[i].index) {
            if (index == table[i].index)
                return table[i].value;
            const int32_t runStart = index - index % 5;
            return Interpolate(table, std::max<int32_t>(runStart, table[i - 1].index));
        }
    }
    return table[5].value;
}

std::vector<uint8_t> BuildOutputWrite(const uint8_t* report, size_t length, uint16_t product, uint16_t deviceOutputLength)
{
    const bool dualSense = IsDualSenseFamily(product);
    const size_t usbLength = product == kProductDualSenseEdge ? 64 : dualSense ? 48 : 32;
    const uint8_t id = dualSense ? 0x02 : 0x05;
    const size_t bluetoothAbove = product == kProductDualSenseEdge ? 64 : 48;
    if (deviceOutputLength > bluetoothAbove) {
        if (deviceOutputLength < kPadBluetoothOutputLength || length > usbLength)
            return {};
        std::vector<uint8_t> bytes(kPadBluetoothOutputLength, 0);
        bytes[0] = dualSense ? 0x31 : 0x11;
        bytes[1] = dualSense ? 0x00 : 0xC0;
        bytes[2] = dualSense ? 0x10 : 0x00;
        if (length > 1)
            std::memcpy(bytes.data() + 3, report + 1, std::min(length - 1, kPadBluetoothOutputLength - 7));
        PadCrc32Store(kPadCrcSeedOutput, bytes.data(), bytes.size());
        return bytes;
    }
    if (deviceOutputLength < length || deviceOutputLength == 0)
        return {};
    std::vector<uint8_t> bytes(deviceOutputLength, 0);
    if (length > 0)
        std::memcpy(bytes.data(), report, length);
    bytes[0] = id;
    return bytes;
}
