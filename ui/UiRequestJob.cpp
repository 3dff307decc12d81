#include "ui/UiRequestJob.h"

#include <new>

#include "platform/memory/AllocationCalls.h"

TORVALE_DEFINE_RUNTIME_TYPE(UiRequestJob, RefCountedObject);

UiRequestJob* UiRequestJob::Create(Allocator* pool, UiRequest* request)
{
    void* storage = AllocateMemory(sizeof(UiRequestJob), pool, alignof(UiRequestJob));
    if (storage == nullptr)
        return nullptr;
    return new (storage) UiRequestJob(pool, request);
}

void UiRequestJob::Destroy()
{
    Allocator* pool = m_pool;
    this->~UiRequestJob();
    FreeMemory(this, 0, pool);
}

void ReleaseUiRequestJob(UiRequestJob** slot)
{
    if (*slot == nullptr)
        return;
    (*slot)->Release();
    *slot = nullptr;
}
