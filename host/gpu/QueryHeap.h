#pragma once
// QueryHeap: query results as 64-bit values. Occlusion queries count the samples that passed
// between begin and end (draws add to the count); timestamps read the device's GPU clock.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <vector>

namespace host::gpu {

class QueryHeap : public DeviceObject {
public:
    QueryHeap(Device* device, const QueryHeapDesc& desc);
    const QueryHeapDesc& GetDesc() const { return m_desc; }

    // GPU-timeline values, inspectable by tests (and settable, to stand for samples drawn).
    uint64_t& Value(uint32_t index) { return m_values[index]; }
    bool IsActive(uint32_t index) const { return m_active[index] != 0; }
    void SetActive(uint32_t index, bool active) { m_active[index] = active ? 1 : 0; }

private:
    QueryHeapDesc m_desc;
    std::vector<uint64_t> m_values;
    std::vector<uint8_t> m_active;
};

}  // namespace host::gpu
