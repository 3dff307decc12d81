#pragma once
// DeviceObject: the base of every object the software device creates. Intrusive reference
// count (AddRef and Release answer the new count, from any thread); each object holds a
// reference of its device, so the device outlives its children and counts them live.
#include <atomic>
#include <cstdint>
#include <string>

namespace host::gpu {

class Device;

class DeviceObject {
public:
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;

    uint32_t AddRef() { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release();
    uint32_t References() const { return m_references.load(std::memory_order_relaxed); }

    void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
    const std::string& Name() const { return m_name; }
    Device* GetDevice() const { return m_device; }
    // A number no other object of the process was created with (an object made later at the
    // address of a destroyed one still has a serial of its own).
    uint64_t CreationSerial() const { return m_serial; }

protected:
    explicit DeviceObject(Device* device);
    virtual ~DeviceObject();
    // The last reference went; the default deletes the object.
    virtual void OnLastRelease() { delete this; }

private:
    std::atomic<uint32_t> m_references{1};
    Device* m_device;
    uint64_t m_serial;
    std::string m_name;
};

}  // namespace host::gpu
