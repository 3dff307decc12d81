#include "platform/memory/MemorySystem.h"

#include "host/memory/VirtualMemory.h"
#include "platform/memory/MemoryResults.h"

namespace {
std::atomic<MallocAllocator*> g_mallocAllocator{nullptr};
std::atomic<Allocator*> g_systemAllocator{nullptr};
std::atomic<PageManager*> g_pageManager{nullptr};
std::atomic<Allocator*> g_defaultShared{nullptr};
std::atomic<uint64_t> g_committedBytes{0};
std::atomic<uint32_t> g_memoryPressure{0};
}  // namespace

MallocAllocator* GetMallocAllocator() { return g_mallocAllocator.load(std::memory_order_acquire); }
void SetMallocAllocator(MallocAllocator* allocator) { g_mallocAllocator.store(allocator, std::memory_order_release); }
Allocator* GetSystemAllocator() { return g_systemAllocator.load(std::memory_order_acquire); }
void SetSystemAllocator(Allocator* allocator) { g_systemAllocator.store(allocator, std::memory_order_release); }
PageManager* GetPageManager() { return g_pageManager.load(std::memory_order_acquire); }
void SetPageManager(PageManager* manager) { g_pageManager.store(manager, std::memory_order_release); }

Allocator* GetDefaultSharedAllocator() { return g_defaultShared.load(std::memory_order_acquire); }
void SetDefaultSharedAllocator(Allocator* allocator) { g_defaultShared.store(allocator, std::memory_order_release); }

Allocator* FindPageOwner(const void*) { return nullptr; }


uint64_t GetCommittedBytes() { return g_committedBytes.load(std::memory_order_relaxed); }
void AddCommittedBytes(int64_t delta) { g_committedBytes.fetch_add(static_cast<uint64_t>(delta), std::memory_order_relaxed); }
bool IsMemoryPressure() { return g_memoryPressure.load(std::memory_order_relaxed) != 0; }
void SetMemoryPressure(bool on) { g_memoryPressure.store(on ? 1 : 0, std::memory_order_relaxed); }

Result DecommitRange(void* address, uint64_t size)
{
    if (!address || size == 0)
        return kResultOk;
    uint32_t error = 0;
    if (!host::DecommitPages(address, size, &error))
        return ReportSystemError(error);
    AddCommittedBytes(-static_cast<int64_t>(size));
    return kResultOk;
}

bool TrimBeforeRetry() { return false; }
