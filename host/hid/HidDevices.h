#pragma once
// The host's HID layer: enumeration of the HID devices present (path, vendor, product, version),
// their report sizes and feature value capabilities, and input, output and feature reports on an
// opened device. Two back ends: hidraw (Linux) and a fake one for tests. A backend is shared by
// the threads that use it; a device is used by one reader and one writer at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct HidDeviceInfo {
    std::string path;
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t version = 0;  // the device's release number, BCD as reported
};

// Report lengths include the report id byte, as the pad driver's buffers do.
struct HidCaps {
    uint16_t inputReportLength = 0;
    uint16_t outputReportLength = 0;
    uint16_t featureReportLength = 0;
};

// One value item of the report descriptor's feature reports.
struct HidValueCap {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint8_t reportId = 0;
    uint16_t reportCount = 0;
};

enum class HidIo { kDone, kTimedOut, kFailed };

class HidDevice {
public:
    virtual ~HidDevice() = default;
    virtual bool GetCaps(HidCaps* caps) = 0;
    virtual bool GetFeatureValueCaps(std::vector<HidValueCap>* caps) = 0;
    // Reads what is queued (one or more whole input reports) into `buffer`, waiting up to
    // `timeoutMs`; kFailed when the device is gone.
    virtual HidIo Read(uint8_t* buffer, size_t size, uint32_t timeoutMs, size_t* bytesRead) = 0;
    virtual HidIo Write(const uint8_t* report, size_t size, uint32_t timeoutMs) = 0;
    // buffer[0] holds the report id on entry; the whole report (id first) on return.
    virtual bool GetFeature(uint8_t* buffer, size_t size) = 0;
    virtual bool SetFeature(const uint8_t* report, size_t size) = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;
    // Null when the path cannot be opened.
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
};

// The machine's HID devices (hidraw nodes).
HidBackend& SystemHidBackend();

}  // namespace host
