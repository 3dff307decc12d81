#pragma once
// The kit's say over the native geometry library's memory; private to the kit.
#include <cstdint>

namespace kit {

class MemorySystem;

// From now on the native library allocates from kit memory (the calling thread's router heap,
// else `system`); null sends new blocks back to the C heap. Blocks already made stay where
// they are and are freed there.
void RouteNativeMemory(MemorySystem* system);
// Native blocks held in kit memory systems now.
int64_t NativeBlocksInKitMemory();

}  // namespace kit
