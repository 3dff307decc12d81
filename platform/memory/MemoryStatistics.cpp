#include "platform/memory/MemoryStatistics.h"

#include <cstdio>

#include "platform/memory/Allocator.h"
#include "platform/memory/MemorySystem.h"
#include "platform/memory/PageManager.h"

MemoryStatistics GatherMemoryStatistics()
{
    MemoryStatistics s;
    s.committedBytes = GetCommittedBytes();
    if (Allocator* system = GetSystemAllocator()) {
        s.systemAllocatorSize = system->GetRegionSize();
        s.systemAllocatorUsed = s.systemAllocatorSize - system->GetFreeBytes();
    }
    if (PageManager* pages = GetPageManager()) {
        s.pageManagerUsed = static_cast<uint32_t>(pages->GetUsedBytes() / PageManager::kRegionUnit);
        s.pageManagerTotal = pages->GetTableEntries();
    }
    s.availableBytes = GetAvailableMemory();
    return s;
}

size_t FormatMemoryStatistics(const MemoryStatistics& s, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    constexpr double kMiB = 1024.0 * 1024.0;
    int written = std::snprintf(buffer, size,
                                "CommitMemory %.2f MiB\n"
                                "SystemAllocator %.2f / %.2f MiB\n"
                                "PageManager %u / %u page\n",
                                double(s.committedBytes) / kMiB, double(s.systemAllocatorUsed) / kMiB,
                                double(s.systemAllocatorSize) / kMiB, s.pageManagerUsed, s.pageManagerTotal);
    if (written < 0)
        return 0;
    return static_cast<size_t>(written) < size ? static_cast<size_t>(written) : size - 1;
}
