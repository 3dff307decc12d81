#include "host/gpu/QueryHeap.h"

namespace host::gpu {

QueryHeap::QueryHeap(Device* device, const QueryHeapDesc& desc)
    : DeviceObject(device), m_desc(desc), m_values(desc.count, 0), m_active(desc.count, 0)
{
}

}  // namespace host::gpu
