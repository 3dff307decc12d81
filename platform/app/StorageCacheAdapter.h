#pragma once
// The storage system's side of the tick's file-cache step: forwards to the StorageSystem
// singleton while it exists and runs its storage thread. Installed by the storage start step.
#include "platform/app/ServiceStatus.h"

class StorageCacheAdapter final : public StorageCacheSource {
public:
    bool IsPackedMode() override;
    void UpdateStatistics() override;
    uint64_t AvailableMemory() override;
    void WakeStorageThread() override;
};
