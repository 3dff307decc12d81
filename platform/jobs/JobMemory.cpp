#include "platform/jobs/JobMemory.h"

#include <atomic>
#include <new>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

void* AllocateWithFallback(HeapAllocator* heap, size_t size, size_t alignment) {
    if (heap != nullptr) {
        if (void* block = AllocateMemory(size, heap, alignment)) {
            return block;
        }
    }
    return ::operator new(size, std::align_val_t(alignment), std::nothrow);
}

void FreeWithFallback(void* block, size_t size, size_t alignment) {
    if (block == nullptr) {
        return;
    }
    if (GetMemoryManager() != nullptr && FindOwningAllocator(block) != nullptr) {
        FreeMemory(block, size, nullptr);
        return;
    }
    ::operator delete(block, std::align_val_t(alignment));
}

namespace {
std::atomic<unsigned> g_failCountdown{0};
}  // namespace

void FailNthJobAllocation(unsigned nth) { g_failCountdown.store(nth, std::memory_order_relaxed); }

void* AllocateJobMemory(size_t size, size_t alignment) {
    unsigned left = g_failCountdown.load(std::memory_order_relaxed);
    while (left != 0 && !g_failCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    if (left == 1) {
        return nullptr;
    }
    MemoryManager* memory = GetMemoryManager();
    return AllocateWithFallback(memory != nullptr ? memory->GetSmallSharedAllocator() : nullptr, size, alignment);
}

void FreeJobMemory(void* block, size_t size, size_t alignment) { FreeWithFallback(block, size, alignment); }
