#include "platform/app/StorageCacheAdapter.h"

#include "data/storage/StorageSystem.h"
#include "host/memory/VirtualMemory.h"

bool StorageCacheAdapter::IsPackedMode()
{
    StorageSystem* storage = StorageSystem::Get();
    return storage != nullptr && storage->PackedMode() && storage->HasThread();
}

void StorageCacheAdapter::UpdateStatistics()
{
    if (StorageSystem* storage = StorageSystem::Get()) storage->UpdateStatistics();
}

uint64_t StorageCacheAdapter::AvailableMemory()
{
    host::PhysicalMemoryStatus status;
    return host::GetPhysicalMemoryStatus(&status) ? status.availableBytes : ~uint64_t(0);
}

void StorageCacheAdapter::WakeStorageThread()
{
    if (StorageSystem* storage = StorageSystem::Get()) storage->Wake();
}
