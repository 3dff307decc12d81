#include "physics/secondary/SecondaryMotionDefaults.h"

#include "platform/memory/AllocationCalls.h"

// Elements of a static array are destroyed in reverse order: the last array is freed first.
SecondaryMotionArray g_secondaryMotionArrays[kSecondaryMotionArrayCount];

void SecondaryMotionArray::Free()
{
    if (storage != nullptr)
        FreeMemory(storage, storageSize, allocator);
    storage = nullptr;
    count = 0;
    storageSize = 0;
}
