#include "host/gpu/Heap.h"

namespace host::gpu {

Heap::Heap(Device* device, const HeapDesc& desc)
    : DeviceObject(device), m_desc(desc), m_bytes(new (std::nothrow) uint8_t[desc.sizeInBytes]())
{
}

}  // namespace host::gpu
