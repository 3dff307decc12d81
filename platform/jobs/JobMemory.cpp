#include "platform/jobs/JobMemory.h"

#include <new>

void* AllocateJobMemory(size_t size, size_t alignment) {
    return ::operator new(size, std::align_val_t(alignment), std::nothrow);
}

void FreeJobMemory(void* block, size_t, size_t alignment) {
    if (block != nullptr) {
        ::operator delete(block, std::align_val_t(alignment));
    }
}
