#include "platform/memory/MemorySystem.h"

#include "platform/memory/MemoryResults.h"

namespace {
std::atomic<MallocAllocator*> g_mallocAllocator{nullptr};
std::atomic<Allocator*> g_systemAllocator{nullptr};
std::atomic<PageManager*> g_pageManager{nullptr};
}  // namespace

MallocAllocator* GetMallocAllocator() { return g_mallocAllocator.load(std::memory_order_acquire); }
void SetMallocAllocator(MallocAllocator* allocator) { g_mallocAllocator.store(allocator, std::memory_order_release); }
Allocator* GetSystemAllocator() { return g_systemAllocator.load(std::memory_order_acquire); }
void SetSystemAllocator(Allocator* allocator) { g_systemAllocator.store(allocator, std::memory_order_release); }
PageManager* GetPageManager() { return g_pageManager.load(std::memory_order_acquire); }
void SetPageManager(PageManager* manager) { g_pageManager.store(manager, std::memory_order_release); }

Allocator* FindPageOwner(const void*) { return nullptr; }

