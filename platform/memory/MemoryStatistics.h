#pragma once
// The memory counters the system report and the platform tick read.
#include <cstddef>
#include <cstdint>

struct MemoryStatistics {
    uint64_t committedBytes = 0;
    uint64_t systemAllocatorUsed = 0;  // region size less free bytes
    uint64_t systemAllocatorSize = 0;
    uint32_t pageManagerUsed = 0;      // 64 MiB units in use
    uint32_t pageManagerTotal = 0;     // table entries
    uint64_t availableBytes = 0;
};

// Reads the counters of the running memory system (zeros for parts that do not exist).
MemoryStatistics GatherMemoryStatistics();
// Writes the three report lines ("CommitMemory", "SystemAllocator", "PageManager"), each ending
// in a newline, cut to the buffer. Returns the characters written (without the terminator).
size_t FormatMemoryStatistics(const MemoryStatistics& statistics, char* buffer, size_t size);
