#include "host/dstorage/StatusArray.h"

namespace host::dstorage {

StatusArray::StatusArray(uint32_t capacity, const char* name)
    : m_capacity(capacity), m_name(name ? name : ""), m_slots(new std::atomic<HResult>[capacity])
{
    for (uint32_t i = 0; i < capacity; ++i) m_slots[i].store(kOk, std::memory_order_relaxed);
}

HResult StatusArray::GetHResult(uint32_t index) const
{
    if (index >= m_capacity) return kInvalidArg;
    return m_slots[index].load(std::memory_order_acquire);
}

void StatusArray::MarkPending(uint32_t index)
{
    if (index < m_capacity) m_slots[index].store(kPending, std::memory_order_release);
}

void StatusArray::Complete(uint32_t index, HResult result)
{
    if (index < m_capacity) m_slots[index].store(result, std::memory_order_release);
}

}  // namespace host::dstorage
