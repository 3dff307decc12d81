#pragma once
// CommandAllocator: the memory the commands of a list are recorded into. Resetting it while a
// batch recorded with it is still queued is a misuse the validator reports (and refuses).
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <atomic>

namespace host::gpu {

class CommandAllocator : public DeviceObject {
public:
    CommandAllocator(Device* device, CommandListType type) : DeviceObject(device), m_type(type) {}
    CommandListType GetType() const { return m_type; }
    HResult Reset();

    void BeginUse() { m_inFlight.fetch_add(1, std::memory_order_acq_rel); }
    void EndUse() { m_inFlight.fetch_sub(1, std::memory_order_acq_rel); }

private:
    CommandListType m_type;
    std::atomic<uint32_t> m_inFlight{0};
};

}  // namespace host::gpu
