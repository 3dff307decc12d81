#pragma once
// The bottom of the memory system: the globals, the reserved address range, and the three
// singletons every heap stands on (malloc allocator, system allocator, page manager).
#include <atomic>
#include <cstdint>

#include "platform/core/Result.h"

class Allocator;
class MallocAllocator;
class PageManager;

MallocAllocator* GetMallocAllocator();
void SetMallocAllocator(MallocAllocator* allocator);
// The allocator of the memory system's own objects; backing allocator of last resort.
Allocator* GetSystemAllocator();
void SetSystemAllocator(Allocator* allocator);
PageManager* GetPageManager();
void SetPageManager(PageManager* manager);

// The memory manager's first shared heap (holder of region-heap expansions); null before it exists.
Allocator* GetDefaultSharedAllocator();
void SetDefaultSharedAllocator(Allocator* allocator);

// The allocator that owns the address according to the page manager's owner table, or null.
Allocator* FindPageOwner(const void* pointer);

// The smallest reservation the memory system starts with (the heaps of the main thread need it).
constexpr uint64_t kMinimumReservedSize = 16ull << 30;

// Reserves the address range, creates the malloc allocator, the system allocator and the page
// manager. Counted: a nested call only counts. 0 on success, -1 on failure (everything made is
// given back). memoryLimit: the "/memory_limit" option in bytes, 0 for none.
Result InitializeMemorySystem(uint64_t memoryLimit);
// Counts down; at 0 releases the page manager, system and malloc allocators and the range.
void ShutdownMemorySystem();
bool IsMemorySystemStarted();
// Reserves the range (the host's reserve size setting, rounded to 64 MiB alignment).
Result ReserveMemoryRange();
uint8_t* GetReservedBase();
uint64_t GetReservedSize();
uint64_t GetTotalPhysicalMemory();
uint64_t GetMemoryLimit();
// Available physical memory, or, under a memory limit below the installed memory, the limit
// less the committed bytes. 0 when the system cannot tell.
uint64_t GetAvailableMemory();

// Background work starts with the platform clock.
void EnableMemoryBackground();

// Bytes committed by every commit tracker of the process.
uint64_t GetCommittedBytes();
void AddCommittedBytes(int64_t delta);

// Decommits [address, address + size): reported and returned on failure; on success the
// committed-bytes counter drops by size. A null address or zero size does nothing.
Result DecommitRange(void* address, uint64_t size);

// Called by a root range allocator whose allocation failed, before its one retry: trims every
// allocator with force when background work runs. False when there is no page manager (no retry).
bool TrimBeforeRetry();

// The process set-up's memory-saving rule: installed memory below 17 GiB with fewer than 12
// logical processors, or forced by the start-up option.
bool DecideMemorySaving(uint64_t installedBytes, uint32_t logicalProcessors, bool forced);
// Sets the page manager's low-memory mode (the tick then holds the memory-pressure flag).
void SetMemorySavingMode(bool on);
