#pragma once
// Fake pads for the driver's tests: a DualSense, a DualShock 4 and the wireless adapter as the
// fake HID backend plays them (attributes, report sizes, declared feature values, the feature
// reports they answer), and input reports of each layout.
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/hid/FakeHidBackend.h"
#include "platform/pad/PadSlot.h"

namespace padtest {

inline std::vector<uint8_t> Feature(uint8_t id, size_t length)
{
    std::vector<uint8_t> report(length, 0);
    report[0] = id;
    return report;
}

// Calibration words after the id: biases, six gyroscope words, rates, six accelerometer words.
inline std::vector<uint8_t> Calibration(uint8_t id, size_t length, int16_t range = 8000)
{
    std::vector<uint8_t> report = Feature(id, length);
    const int16_t words[17] = {0, 0, 0, range, static_cast<int16_t>(-range), range, static_cast<int16_t>(-range), range,
                               static_cast<int16_t>(-range), 500, 500, 8192, -8192, 8192, -8192, 8192, -8192};
    for (int i = 0; i < 17; ++i) {
        report[1 + 2 * i] = static_cast<uint8_t>(words[i]);
        report[2 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(words[i]) >> 8);
    }
    return report;
}

inline std::vector<uint8_t> Address(uint8_t id, size_t length, uint8_t last)
{
    std::vector<uint8_t> report = Feature(id, length);
    for (int i = 1; i <= 6; ++i)
        report[i] = static_cast<uint8_t>(0x10 * i + last);
    return report;
}

inline host::FakeHidDeviceDesc DualSense(const std::string& path, uint8_t addressByte, uint16_t firmwareWord = 1024,
                                         uint16_t product = kProductDualSense)
{
    host::FakeHidDeviceDesc desc;
    desc.info = {path, kPadVendorSony, product, 0x0100};
    desc.caps = {64, static_cast<uint16_t>(product == kProductDualSenseEdge ? 64 : 48), 64};
    desc.featureValues = {{0xFF00, 0x2D, 0x85, 2}, {0xFF00, 0x26, 0x20, 63}, {0xFF00, 0x23, 0x05, 40}, {0xFF00, 0x33, 0x05, 40}};
    desc.features[0x09] = Address(0x09, 20, addressByte);
    std::vector<uint8_t> firmware = Feature(0x20, 64);
    firmware[44] = static_cast<uint8_t>(firmwareWord);
    firmware[45] = static_cast<uint8_t>(firmwareWord >> 8);
    desc.features[0x20] = firmware;
    desc.features[0x05] = Calibration(0x05, 41);
    return desc;
}

inline std::vector<uint8_t> DualShock4Firmware()
{
    std::vector<uint8_t> firmware = Feature(0xA3, 49);
    firmware[35] = 0x00;
    firmware[36] = 0x32;  // firmware word 0x3200
    return firmware;
}

inline host::FakeHidDeviceDesc DualShock4(const std::string& path, uint8_t addressByte)
{
    host::FakeHidDeviceDesc desc;
    desc.info = {path, kPadVendorSony, kProductDualShock4Second, 0x0100};
    desc.caps = {64, 32, 64};
    desc.featureValues = {{0xFF80, 0x43, 0xA3, 48}};
    desc.features[0x12] = Address(0x12, 16, addressByte);
    desc.features[0xA3] = DualShock4Firmware();
    desc.features[0x02] = Calibration(0x02, 37);
    return desc;
}

inline host::FakeHidDeviceDesc Adapter(const std::string& path, uint8_t padAddressByte)
{
    host::FakeHidDeviceDesc desc;
    desc.info = {path, kPadVendorSony, kProductWirelessAdapter, 0x0100};
    desc.caps = {64, 32, 64};
    desc.featureValues = {{0xFF80, 0x43, 0xA3, 48}, {0xFF00, 0x24, 0x02, 36}, {0xFF80, 0x57, 0xE1, 48},
                          {0xFF02, 0x21, 0x12, 15}, {0xFF80, 0x57, 0xE3, 4}, {0xFF80, 0x57, 0xE4, 16}};
    desc.features[0xE1] = Feature(0xE1, 49);
    desc.features[0xE3] = {0xE3, 0x4C, 0x05, 0xCC, 0x09};
    desc.features[0x12] = Address(0x12, 16, padAddressByte);
    desc.features[0xA3] = DualShock4Firmware();
    desc.features[0x02] = Calibration(0x02, 37);
    return desc;
}

// A USB input report: sticks centred, d-pad released, `buttons` set in the layout's own bytes.
inline std::vector<uint8_t> DualSenseInput(uint8_t shoulder = 0, uint8_t special = 0, uint8_t status = 0)
{
    std::vector<uint8_t> report(64, 0);
    report[0] = 0x01;
    report[1] = report[2] = report[3] = report[4] = 0x80;
    report[8] = 0x08;
    report[9] = shoulder;
    report[10] = special;
    report[33] = report[37] = 0x80;
    report[54] = status;
    return report;
}

inline std::vector<uint8_t> DualShock4Input(bool padConnected = true, uint8_t leftX = 0x80)
{
    std::vector<uint8_t> report(64, 0);
    report[0] = 0x01;
    report[1] = leftX;
    report[2] = report[3] = report[4] = 0x80;
    report[5] = 0x08;
    report[31] = padConnected ? 0x00 : 0x04;
    report[35] = report[39] = 0x80;
    return report;
}

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

}  // namespace padtest
