#pragma once
// HidReportDescriptor: reads a HID report descriptor (the device's own bytes) into the report
// lengths and the feature value capabilities the pad driver asks about. Never trusts an item's
// size: a truncated or malformed descriptor answers false. Reentrant.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/hid/HidDevices.h"

namespace host {

bool ParseHidReportDescriptor(const uint8_t* bytes, size_t size, HidCaps* caps, std::vector<HidValueCap>* featureValues);

}  // namespace host
