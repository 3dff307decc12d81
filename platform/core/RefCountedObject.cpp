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

int32_t RefCountedObject::Release()
{
    const int32_t before = m_count.fetch_sub(1, std::memory_order_seq_cst);
    if (before == 1) {
        OnFinalRelease();
        Destroy();
    }
    return before;
}
