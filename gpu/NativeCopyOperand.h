#pragma once
// The native side of the resources packets name: a buffer's or texture's implementation gives
// the native resource of a frame parity and the resource's state tracker. Used by the native
// command context's copies, clears and built-in passes.
#include <cstdint>

class ResourceStateTracker;
namespace host::gpu {
class Resource;
}

// The native resource of a buffer or texture implementation for `parity`, and its tracker (null
// when it has none); null for anything else.
host::gpu::Resource* NativeOperandOf(const void* implementation, uint32_t parity, ResourceStateTracker** tracker);
