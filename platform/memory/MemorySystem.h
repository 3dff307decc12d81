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

// The allocator that owns the address according to the page manager's owner table, or null.
Allocator* FindPageOwner(const void* pointer);
