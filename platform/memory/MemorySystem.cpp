#include "platform/memory/MemorySystem.h"

#include "host/memory/VirtualMemory.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/PageManager.h"
#include "platform/memory/SystemAllocator.h"

#include <new>

namespace {
std::atomic<MallocAllocator*> g_mallocAllocator{nullptr};
std::atomic<Allocator*> g_systemAllocator{nullptr};
std::atomic<PageManager*> g_pageManager{nullptr};
std::atomic<Allocator*> g_defaultShared{nullptr};
std::atomic<uint64_t> g_committedBytes{0};
}  // namespace

MallocAllocator* GetMallocAllocator() { return g_mallocAllocator.load(std::memory_order_acquire); }
void SetMallocAllocator(MallocAllocator* allocator) { g_mallocAllocator.store(allocator, std::memory_order_release); }
Allocator* GetSystemAllocator() { return g_systemAllocator.load(std::memory_order_acquire); }
void SetSystemAllocator(Allocator* allocator) { g_systemAllocator.store(allocator, std::memory_order_release); }
PageManager* GetPageManager() { return g_pageManager.load(std::memory_order_acquire); }
void SetPageManager(PageManager* manager) { g_pageManager.store(manager, std::memory_order_release); }

Allocator* GetDefaultSharedAllocator() { return g_defaultShared.load(std::memory_order_acquire); }
void SetDefaultSharedAllocator(Allocator* allocator) { g_defaultShared.store(allocator, std::memory_order_release); }

Allocator* FindPageOwner(const void* pointer)
{
    PageManager* pages = GetPageManager();
    return pages ? pages->FindOwner(pointer) : nullptr;
}


uint64_t GetCommittedBytes() { return g_committedBytes.load(std::memory_order_relaxed); }
void AddCommittedBytes(int64_t delta) { g_committedBytes.fetch_add(static_cast<uint64_t>(delta), std::memory_order_relaxed); }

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

bool TrimBeforeRetry()
{
    PageManager* pages = GetPageManager();
    if (!pages)
        return false;
    if (!pages->IsBackgroundEnabled())
        return true;
    {
        host::CriticalSectionScope pass(pages->GetPassLock());
        pages->TrimPass(0, true, true);
    }
    if (MallocAllocator* heap = GetMallocAllocator())
        heap->ReleaseCaches();
    return true;
}

namespace {

int32_t g_startCount = 0;
void* g_reservation = nullptr;
uint8_t* g_reservedBase = nullptr;
uint64_t g_reservedSize = 0;
uint64_t g_totalPhysical = 0;
uint64_t g_memoryLimit = 0;

alignas(64) uint8_t g_mallocStorage[sizeof(MallocAllocator)];
alignas(64) uint8_t g_systemStorage[sizeof(SystemAllocator)];
alignas(64) uint8_t g_pagesStorage[sizeof(PageManager)];

template <class T>
void TerminateAndDestroy(T* object)
{
    if (!object)
        return;
    object->Terminate();
    object->~T();
}

void ReleaseRange()
{
    if (g_reservation) {
        uint32_t error = 0;
        if (!host::ReleaseAddressSpace(g_reservation, &error))
            ReportSystemError(error);
    }
    g_reservation = nullptr;
    g_reservedBase = nullptr;
    g_reservedSize = 0;
}

}  // namespace

Result ReserveMemoryRange()
{
    host::PhysicalMemoryStatus status;
    if (host::GetPhysicalMemoryStatus(&status))
        g_totalPhysical = status.totalBytes;
    const uint64_t size = host::GetReserveSize() & ~(PageManager::kRegionUnit - 1);
    uint32_t error = 0;
    void* base = host::ReserveAddressSpace(size + PageManager::kRegionUnit - 1, &error);
    if (!base)
        return ReportSystemError(error);
    g_reservation = base;
    g_reservedBase = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(base) + PageManager::kRegionUnit - 1) &
                                                ~(PageManager::kRegionUnit - 1));
    g_reservedSize = size;
    return kResultOk;
}

Result InitializeMemorySystem(uint64_t memoryLimit)
{
    if (g_startCount != 0) {
        ++g_startCount;
        return kResultOk;
    }
    if (Failed(ReserveMemoryRange()))
        return -1;

    auto* heap = new (g_mallocStorage) MallocAllocator();
    SetMallocAllocator(heap);
    if (Failed(heap->Initialize(nullptr, 0, nullptr, nullptr))) {
        TerminateAndDestroy(heap);
        SetMallocAllocator(nullptr);
        ReleaseRange();
        return -1;
    }

    auto* system = new (g_systemStorage) SystemAllocator();
    Result result = system->Setup();
    PageManager* pages = nullptr;
    if (Succeeded(result) && g_reservedSize < kMinimumReservedSize)
        result = kMemoryNoRegion;
    if (Succeeded(result)) {
        pages = new (g_pagesStorage) PageManager();
        uint64_t managed = g_reservedSize < PageManager::kMaximumManagedSize ? g_reservedSize
                                                                             : PageManager::kMaximumManagedSize;
        result = pages->Start(g_reservedBase, managed);
    }
    if (Failed(result)) {
        ReportMemoryResult("InitializeMemorySystem", result);
        TerminateAndDestroy(pages);
        TerminateAndDestroy(system);
        TerminateAndDestroy(heap);
        ReleaseRange();
        return -1;
    }
    g_memoryLimit = memoryLimit;
    g_startCount = 1;
    return kResultOk;
}

void ShutdownMemorySystem()
{
    if (g_startCount == 0 || --g_startCount != 0)
        return;
    TerminateAndDestroy(GetPageManager());
    TerminateAndDestroy(static_cast<SystemAllocator*>(GetSystemAllocator()));
    TerminateAndDestroy(GetMallocAllocator());
    SetMallocAllocator(nullptr);
    ReleaseRange();
    g_memoryLimit = 0;
}

bool IsMemorySystemStarted() { return g_startCount != 0; }
uint8_t* GetReservedBase() { return g_reservedBase; }
uint64_t GetReservedSize() { return g_reservedSize; }
uint64_t GetTotalPhysicalMemory() { return g_totalPhysical; }
uint64_t GetMemoryLimit() { return g_memoryLimit; }

uint64_t GetAvailableMemory()
{
    host::PhysicalMemoryStatus status;
    if (!host::GetPhysicalMemoryStatus(&status))
        return 0;
    if (g_memoryLimit == 0 || g_memoryLimit > status.totalBytes)
        return status.availableBytes;
    const uint64_t committed = GetCommittedBytes();
    return committed >= g_memoryLimit ? 0 : g_memoryLimit - committed;
}

void EnableMemoryBackground()
{
    if (PageManager* pages = GetPageManager())
        pages->SetBackgroundEnabled(true);
}

bool DecideMemorySaving(uint64_t installedBytes, uint32_t logicalProcessors, bool forced)
{
    return forced || (installedBytes < 0x440000000ull && logicalProcessors < 12);
}

void SetMemorySavingMode(bool on)
{
    if (PageManager* pages = GetPageManager())
        pages->SetLowMemoryMode(on);
}
