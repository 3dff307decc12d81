#pragma once
// Heap: a block of device memory in CPU memory that placed resources live in.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <memory>

namespace host::gpu {

class Heap : public DeviceObject {
public:
    Heap(Device* device, const HeapDesc& desc);
    const HeapDesc& GetDesc() const { return m_desc; }
    uint8_t* Bytes() { return m_bytes.get(); }

private:
    HeapDesc m_desc;
    std::unique_ptr<uint8_t[]> m_bytes;
};

}  // namespace host::gpu
