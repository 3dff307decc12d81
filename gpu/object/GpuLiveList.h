#pragma once
// GpuLiveList: every listed GPU object, newest at the tail, linked through the objects' own
// links. Guarded by GpuObjectReleaseLock; walks hold it throughout, so the visited hooks must
// not create or release GPU objects.
#include <cstdint>

class GpuObject;

class GpuLiveList {
public:
    static GpuObject* Tail();
    static uint32_t Count();

    // Visits every listed object, newest first, under the lock.
    template <class Visit>
    static void ForEachNewestFirst(Visit&& visit);

    // The device-lost and device-restored walks; the latter answers false when an object failed.
    static void NotifyDeviceLost();
    static bool NotifyDeviceRestored();

private:
    friend class GpuObject;
    static void Lock();
    static void Unlock();
    static GpuObject*& TailSlot();
};

#include "gpu/object/GpuObject.h"

template <class Visit>
void GpuLiveList::ForEachNewestFirst(Visit&& visit)
{
    Lock();
    for (GpuObject* object = TailSlot(); object != nullptr; object = object->OlderInList())
        visit(object);
    Unlock();
}
