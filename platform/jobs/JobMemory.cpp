#include "platform/jobs/JobMemory.h"

#include <new>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

// The bookkeeping comes from the memory manager's small shared heap once it runs; before that
// (and in programs without it) from the C++ heap. A block is freed to whichever owns it.
void* AllocateJobMemory(size_t size, size_t alignment) {
    if (MemoryManager* memory = GetMemoryManager()) {
        if (HeapAllocator* heap = memory->GetSmallSharedAllocator()) {
            if (void* block = AllocateMemory(size, heap, alignment)) {
                return block;
            }
        }
    }
    return ::operator new(size, std::align_val_t(alignment), std::nothrow);
}

void FreeJobMemory(void* block, size_t size, size_t alignment) {
    if (block == nullptr) {
        return;
    }
    if (GetMemoryManager() != nullptr && FindOwningAllocator(block) != nullptr) {
        FreeMemory(block, size, nullptr);
        return;
    }
    ::operator delete(block, std::align_val_t(alignment));
}
