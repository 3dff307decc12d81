#include "host/gpu/Heap.h"

namespace host::gpu {

Heap::Heap(Device* device, const HeapDesc& desc)
    : DeviceObject(device), m_desc(desc), m_bytes(static_cast<uint8_t*>(std::calloc(desc.sizeInBytes, 1)))
{
}

}  // namespace host::gpu
