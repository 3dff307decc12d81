#pragma once
// What the pad driver asks of a HID device's feature value capabilities: whether one is
// declared, and whether a pad is connected by cable or over Bluetooth. Also the driver's clock.
#include <cstdint>
#include <vector>

#include "host/hid/HidDevices.h"

// A report id below 0 matches any report.
bool HasFeatureValueCap(const std::vector<host::HidValueCap>& caps, uint16_t page, uint16_t usage, int32_t reportId, uint16_t count);
// 0 USB, 1 Bluetooth, -1 not served.
int32_t DetectPadConnection(uint16_t product, int32_t version, const std::vector<host::HidValueCap>& caps);
uint64_t PadMicroseconds();
