#pragma once
// GpuBuffer: mapping of a buffer handle for reading (any number of readers) or writing (one
// writer). Nothing waits: a map that cannot be granted at once answers null. Any thread.
#include <cstdint>

class GpuResource;

struct GpuBuffer {
    // mode 1 read, 2 write; null when the lock is busy, the mode invalid or the kind unmappable.
    static void* Map(GpuResource* buffer, uint32_t mode);
    // Ends a mapping; answers the lock word before the release (1: it was not mapped).
    static int32_t Unmap(GpuResource* buffer);
    // Fresh per-frame memory for a write of `size` bytes (at most the buffer's size), read by
    // the GPU this frame without a flush; end it with ReleaseWriteLock or Unmap.
    static void* MapDynamic(GpuResource* buffer, uint64_t size);
    // Drops a write lock without any flush; nothing unless write-locked.
    static void ReleaseWriteLock(GpuResource* buffer);
};
