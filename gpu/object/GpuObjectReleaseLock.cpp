#include "gpu/object/GpuObjectReleaseLock.h"

host::CriticalSection& GpuObjectReleaseLock::Get()
{
    static host::CriticalSection lock;
    return lock;
}
