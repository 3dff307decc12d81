#pragma once
// What the platform tick asks of the memory system and the storage system: small interfaces
// that those systems implement and install, so that the tick does not reach into them. Until
// one is installed, the tick skips its step (the service does not exist).
#include <cstdint>

// The page manager's side of the memory step of the tick.
class MemoryStatusSource {
public:
    virtual ~MemoryStatusSource() = default;
    // The background thread may be woken (set by the clock start).
    virtual bool IsBackgroundEnabled() = 0;
    virtual void WakeBackground() = 0;
    // Stops the background thread: stop flag, wake, wait (shutdown).
    virtual void StopBackground() = 0;
    // Low-memory mode set by the process set-up in memory-saving mode.
    virtual bool IsLowMemoryMode() = 0;
    // Available physical memory in bytes, honouring the memory limit.
    virtual uint64_t AvailableMemory() = 0;
};

// The storage system's side of the file-cache step of the tick.
class StorageCacheSource {
public:
    virtual ~StorageCacheSource() = default;
    // True when the storage thread runs (packed mode).
    virtual bool IsPackedMode() = 0;
    virtual void UpdateStatistics() = 0;
    virtual uint64_t AvailableMemory() = 0;
    // The storage thread trims its file cache each time it wakes.
    virtual void WakeStorageThread() = 0;
};

// Thresholds of the tick (bytes).
constexpr uint64_t kMemorySavingOnBelow = 0x40000000ull;     // 1 GiB
constexpr uint64_t kMemorySavingOffFrom = 0x50000000ull;     // 1.25 GiB
constexpr uint64_t kFileCacheClearOnBelow = 0x100000000ull;  // 4 GiB
constexpr uint64_t kFileCacheClearOffFrom = 0x140000000ull;  // 5 GiB

// The memory-saving flag after one tick: `current` and the inputs give the new value.
int32_t NextMemorySavingMode(int32_t current, bool lowMemoryMode, uint64_t availableMemory);
