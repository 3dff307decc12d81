#pragma once
// ForceFieldList: the wind system's list of registered force-field volumes (at most 4096), with
// its lock. Volumes enter it themselves (ForceFieldVolume::SetRegistered); the wind system takes
// them out. Each entry holds one reference of its volume. Any thread under the lock.
#include <cstdint>

#include "host/sync/CriticalSection.h"

class ForceFieldVolume;

struct ForceFieldList {
    static constexpr uint32_t kCapacity = 4096;

    host::CriticalSection lock;
    ForceFieldVolume* volumes[kCapacity] = {};
    uint16_t count = 0;
};
