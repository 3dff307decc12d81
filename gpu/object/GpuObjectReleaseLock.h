#pragma once
// GpuObjectReleaseLock: the one process-wide lock that guards the GPU live list and the live
// flags of GPU objects. Never held while the release queue's lock is taken by a release.
#include "host/sync/CriticalSection.h"

class GpuObjectReleaseLock {
public:
    static host::CriticalSection& Get();
};
