#pragma once
// GpuObject: the common head of every object the GPU device hands out (buffers, textures, views,
// query slots, input layouts ...). Reference counted; the GPU may still read the native object for
// a few frames after the last reference goes, so a listed object is handed to the
// DeferredReleaseQueue and destroyed on its fourth tick (at once when there is no queue). An
// object that never reached the live list (its creation failed) is destroyed at once.
//
// AddRef and Release may be called from any thread. The live flag and the list links are guarded
// by GpuObjectReleaseLock. Objects are made with NewGpuObject, which takes their memory from the
// calling thread's device allocator channel; they free themselves to the allocator they came from.
#include "platform/jobs/DeferredReleasable.h"

#include <cstdint>
#include <new>
#include <utility>

class Allocator;

enum class GpuObjectKind : uint8_t { kOther = 0, kBuffer = 1, kTexture = 2 };

class GpuObject : public DeferredReleasable {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kUsageCount = 48;

    GpuObject(GpuObjectKind kind, uint8_t usage) : m_kind(kind), m_usage(usage) {}

    GpuObjectKind Kind() const { return m_kind; }
    uint8_t Usage() const { return m_usage; }
    bool IsLive() const { return m_live != 0; }
    uint32_t AccountedSize() const { return m_accountedSize; }

    // Charges `bytes` to the device's accounted counter [usage][kind] and keeps the figure so
    // that ReleaseContents discharges exactly that.
    void Account(uint32_t bytes);

    // Enters the object in the live list (newest end) and sets its live flag.
    static void AddToLiveList(GpuObject* object);
    // Unlinks the object; an object that was never linked is left alone. The live flag stays.
    static void RemoveFromLiveList(GpuObject* object);

    // The queue's preparation step: nothing for plain objects.
    void PrepareRelease() override {}
    // Destroys the object for good: its contents, then the object itself.
    void DestroyReleased() override;
    // What the object owns beyond its head; each override ends with the base step, which
    // discharges the accounted size.
    virtual void ReleaseContents();
    virtual void OnDeviceLost() {}
    virtual bool OnDeviceRestored() { return true; }

    DeferredReleasable* GetReleaseNext() const override { return m_releaseNext; }
    void SetReleaseNext(DeferredReleasable* next) override { m_releaseNext = next; }

    GpuObject* NewerInList() const { return m_next; }
    GpuObject* OlderInList() const { return m_prev; }

    // Frees the storage of an object made by NewGpuObject; the destructor has run.
    static void FreeStorage(void* storage, uint32_t size, ::Allocator* allocator);
    // Storage for a new object: the thread's device allocator channel, else the C++ heap.
    static void* AllocateStorage(uint32_t size, ::Allocator** allocator);

protected:
    ~GpuObject() override = default;
    // The last reference went: list, queue or destroy (see the class comment).
    void Destroy() final;
    // Whether the queue must run PrepareRelease before the object waits.
    virtual bool NeedsPreparation() const { return false; }
    // Called once the queue has kept the object (not when it was destroyed at once).
    virtual void OnQueuedForRelease() {}
    // Whether the queue destroys the object on the main thread (objects owning windows).
    virtual bool ReleasesOnMainThread() const { return false; }

private:
    template <class T, class... Args>
    friend T* NewGpuObject(Args&&... args);
    friend class GpuLiveList;

    GpuObjectKind m_kind;
    uint8_t m_usage;
    uint8_t m_live = 0;
    uint32_t m_accountedSize = 0;
    GpuObject* m_next = nullptr;
    GpuObject* m_prev = nullptr;
    DeferredReleasable* m_releaseNext = nullptr;
    ::Allocator* m_allocator = nullptr;
    uint32_t m_storageSize = 0;
};

// Makes a T (a GpuObject) with one reference, not yet listed; null when memory is short.
template <class T, class... Args>
T* NewGpuObject(Args&&... args)
{
    ::Allocator* allocator = nullptr;
    void* storage = GpuObject::AllocateStorage(sizeof(T), &allocator);
    if (storage == nullptr)
        return nullptr;
    T* object = ::new (storage) T(std::forward<Args>(args)...);
    object->m_allocator = allocator;
    object->m_storageSize = sizeof(T);
    return object;
}
