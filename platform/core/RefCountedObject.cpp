#include "platform/core/RefCountedObject.h"

#include "platform/core/Result.h"

TORVALE_DEFINE_RUNTIME_TYPE(RefCountedObject, TypedObject);

RefCountedObject::~RefCountedObject()
{
    if ((m_flags & kFlagCounted) != 0 && m_count.load(std::memory_order_seq_cst) != 0)
        ReportResult("", nullptr, kResultCountedObjectDestroyed, kLevelError);
}

int32_t RefCountedObject::AddRef()
{
    return m_count.fetch_add(1, std::memory_order_seq_cst);
}

bool RefCountedObject::TryAddRef()
{
    int32_t count = m_count.load(std::memory_order_seq_cst);
    while (count != 0) {
        if (m_count.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst))
            return true;
    }
    return false;
}

int32_t RefCountedObject::Release()
{
    const int32_t before = m_count.fetch_sub(1, std::memory_order_seq_cst);
    if (before == 1) {
        OnFinalRelease();
        Destroy();
    }
    return before;
}
