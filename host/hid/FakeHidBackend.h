#pragma once
// FakeHidBackend: HID devices for tests. A test adds devices (attributes, report sizes, feature
// value capabilities, the feature reports they answer), queues the input reads each one gives,
// unplugs them, and looks at what was written and which features were set. Thread-safe: the
// driver's threads read and write while the test thread plays the devices.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/hid/HidDevices.h"

namespace host {

struct FakeHidDeviceDesc {
    HidDeviceInfo info;
    HidCaps caps;
    std::vector<HidValueCap> featureValues;
    std::map<uint8_t, std::vector<uint8_t>> features;  // by report id, id byte included
    HidIo writeResult = HidIo::kDone;                   // what every write answers
    uint32_t writeDelayMs = 0;                          // how long every write takes
};

class FakeHidBackend final : public HidBackend {
public:
    FakeHidBackend();
    ~FakeHidBackend() override;

    void Add(const FakeHidDeviceDesc& desc);
    // The device leaves: enumeration no longer shows it and reads on it fail.
    void Remove(const std::string& path);
    // One read of the device returns these bytes.
    void QueueRead(const std::string& path, std::vector<uint8_t> bytes);
    void SetFeature(const std::string& path, std::vector<uint8_t> report);
    void SetWriteResult(const std::string& path, HidIo result);
    void SetWriteDelay(const std::string& path, uint32_t milliseconds);
    // Reads and writes under way on any device right now.
    size_t CallsInProgress() const;

    std::vector<std::vector<uint8_t>> Writes(const std::string& path) const;
    std::vector<std::vector<uint8_t>> FeaturesSet(const std::string& path) const;
    size_t OpenCount(const std::string& path) const;
    // Reads queued on the device that no one has taken yet.
    size_t PendingReads(const std::string& path) const;

    std::vector<HidDeviceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;

    struct State;

private:
    friend class FakeHidDevice;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::shared_ptr<State>> m_devices;
    size_t m_callsInProgress = 0;
};

}  // namespace host
