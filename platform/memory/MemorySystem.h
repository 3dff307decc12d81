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

// Bytes committed by every commit tracker of the process.
uint64_t GetCommittedBytes();
void AddCommittedBytes(int64_t delta);
// Set by the platform tick while available physical memory is low; read by the decommit caches.
bool IsMemoryPressure();
void SetMemoryPressure(bool on);

// Decommits [address, address + size): reported and returned on failure; on success the
// committed-bytes counter drops by size. A null address or zero size does nothing.
Result DecommitRange(void* address, uint64_t size);

// Called by a root range allocator whose allocation failed, before its one retry: trims every
// allocator with force when background work runs. False when there is no page manager (no retry).
bool TrimBeforeRetry();
