#pragma once
// Heap: a block of device memory in CPU memory that placed resources live in. Its bytes come
// zeroed from calloc, which leaves large blocks untouched until used, so a large tile heap costs
// only the tiles written.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <cstdlib>
#include <memory>

namespace host::gpu {

class Heap : public DeviceObject {
public:
    Heap(Device* device, const HeapDesc& desc);
    const HeapDesc& GetDesc() const { return m_desc; }
    uint8_t* Bytes() { return m_bytes.get(); }

private:
    HeapDesc m_desc;
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t, Free> m_bytes;
};

}  // namespace host::gpu
