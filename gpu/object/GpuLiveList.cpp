#include "gpu/object/GpuLiveList.h"

#include "gpu/object/GpuObjectReleaseLock.h"

namespace {
GpuObject* g_tail = nullptr;
}  // namespace

GpuObject*& GpuLiveList::TailSlot()
{
    return g_tail;
}

void GpuLiveList::Lock()
{
    GpuObjectReleaseLock::Get().Enter();
}

void GpuLiveList::Unlock()
{
    GpuObjectReleaseLock::Get().Leave();
}

GpuObject* GpuLiveList::Tail()
{
    host::CriticalSectionScope lock(GpuObjectReleaseLock::Get());
    return g_tail;
}

uint32_t GpuLiveList::Count()
{
    uint32_t count = 0;
    ForEachNewestFirst([&count](GpuObject*) { ++count; });
    return count;
}

void GpuLiveList::NotifyDeviceLost()
{
    ForEachNewestFirst([](GpuObject* object) { object->OnDeviceLost(); });
}

bool GpuLiveList::NotifyDeviceRestored()
{
    bool restored = true;
    ForEachNewestFirst([&restored](GpuObject* object) { restored = object->OnDeviceRestored() && restored; });
    return restored;
}
