#include "host/gpu/CommandAllocator.h"

#include "host/gpu/Device.h"

namespace host::gpu {

HResult CommandAllocator::Reset()
{
    if (m_inFlight.load(std::memory_order_acquire) != 0) {
        GetDevice()->GetValidator().Report("command allocator '" + Name() + "' reset while its list is in flight");
        return kFail;
    }
    return kOk;
}

}  // namespace host::gpu
