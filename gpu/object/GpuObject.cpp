#include "gpu/object/GpuObject.h"

#include "gpu/object/GpuLiveList.h"
#include "gpu/object/GpuMemoryStatistics.h"
#include "gpu/object/GpuObjectReleaseLock.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

TORVALE_DEFINE_RUNTIME_TYPE(GpuObject, RefCountedObject);

void* GpuObject::AllocateStorage(uint32_t size, Allocator** allocator)
{
    Allocator* device = MemoryManager::GetThreadDeviceAllocator();
    *allocator = device;
    if (device != nullptr)
        return AllocateMemory(size, device, 8);
    return ::operator new(size, std::nothrow);
}

void GpuObject::FreeStorage(void* storage, uint32_t size, Allocator* allocator)
{
    if (allocator != nullptr)
        FreeMemory(storage, size, allocator);
    else
        ::operator delete(storage);
}

void GpuObject::Account(uint32_t bytes)
{
    m_accountedSize += bytes;
    GpuMemoryStatistics::AddAccounted(m_usage, m_kind, bytes);
}

void GpuObject::ReleaseContents()
{
    if (m_accountedSize != 0) {
        GpuMemoryStatistics::AddAccounted(m_usage, m_kind, -static_cast<int64_t>(m_accountedSize));
        m_accountedSize = 0;
    }
}

void GpuObject::DestroyReleased()
{
    ReleaseContents();
    Allocator* allocator = m_allocator;
    const uint32_t size = m_storageSize;
    void* storage = this;
    this->~GpuObject();
    FreeStorage(storage, size, allocator);
}

void GpuObject::Destroy()
{
    GpuLiveList::Lock();
    const bool live = m_live != 0;
    GpuLiveList::Unlock();
    if (!live) {
        DestroyReleased();
        return;
    }
    RemoveFromLiveList(this);
    if (ReleasesOnMainThread()) {
        DeferredReleaseQueue::ReleaseOnMainThread(this);
        return;
    }
    // Read before the push: without a queue the push destroys the object.
    const bool queued = DeferredReleaseQueue::Get() != nullptr;
    DeferredReleaseQueue::Enqueue(this, NeedsPreparation());
    if (queued)
        OnQueuedForRelease();
}

void GpuObject::AddToLiveList(GpuObject* object)
{
    GpuLiveList::Lock();
    GpuObject*& tail = GpuLiveList::TailSlot();
    object->m_prev = tail;
    object->m_next = nullptr;
    if (tail != nullptr)
        tail->m_next = object;
    tail = object;
    object->m_live = 1;
    GpuLiveList::Unlock();
}

void GpuObject::RemoveFromLiveList(GpuObject* object)
{
    GpuLiveList::Lock();
    GpuObject*& tail = GpuLiveList::TailSlot();
    if (object->m_prev != nullptr || object->m_next != nullptr || tail == object) {
        if (object->m_prev != nullptr)
            object->m_prev->m_next = object->m_next;
        if (object->m_next != nullptr)
            object->m_next->m_prev = object->m_prev;
        if (tail == object)
            tail = object->m_prev;
    }
    object->m_next = nullptr;
    object->m_prev = nullptr;
    GpuLiveList::Unlock();
}
