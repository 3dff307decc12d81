#pragma once
// GpuBufferPair: an upload-heap buffer the CPU writes and a default-heap buffer of the same size
// the GPU copies it into, with the state tracker of the default one. The device keeps one for
// the per-frame upload ring and one per overflow slot. Main thread.
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {
class Allocation;
class Allocator;
class Resource;
}

class GpuBufferPair {
public:
    GpuBufferPair() = default;
    GpuBufferPair(const GpuBufferPair&) = delete;
    GpuBufferPair& operator=(const GpuBufferPair&) = delete;
    ~GpuBufferPair() { Release(); }

    // Replaces the pair with two buffers of `bytes`; on failure no pair is kept and the failing
    // native result is answered.
    host::gpu::HResult Create(host::gpu::Allocator& allocator, uint64_t bytes);
    void Release();

    bool Exists() const { return m_default != nullptr; }
    uint64_t Size() const { return m_size; }
    host::gpu::Resource* UploadBuffer() const { return m_upload; }
    host::gpu::Resource* DefaultBuffer() const { return m_default; }
    ResourceStateTracker& Tracker() { return m_tracker; }

private:
    host::gpu::Resource* m_upload = nullptr;
    host::gpu::Allocation* m_uploadAllocation = nullptr;
    host::gpu::Resource* m_default = nullptr;
    host::gpu::Allocation* m_defaultAllocation = nullptr;
    ResourceStateTracker m_tracker;
    uint64_t m_size = 0;
};
