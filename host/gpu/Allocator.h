#pragma once
// Allocator: the stand-in of the GPU memory allocator library. Creates resources by heap type as
// committed resources (ALLOCATION_FLAG_COMMITTED) or placed in a heap of their own, tracks the
// bytes per budget group (local: default heaps; non-local: upload and read-back) against the
// adapter profile's budgets, and can be made to fail through the device's fault injection.
// Like the library, it keeps a few freed upload-heap blocks and places later upload resources of
// the same size in them (their bytes are not cleared: upload memory starts undefined).
// Thread-safe.
#include "host/gpu/GpuTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host::gpu {

class Device;
class Heap;
class Resource;

constexpr uint32_t kAllocatorFlagSingleThreaded = 0x1;
constexpr uint32_t kAllocatorFlagAlwaysCommitted = 0x2;
constexpr uint32_t kAllocatorFlagDefaultPoolsNotZeroed = 0x4;

constexpr uint32_t kAllocationFlagCommitted = 0x1;
constexpr uint32_t kAllocationFlagNeverAllocate = 0x2;
constexpr uint32_t kAllocationFlagWithinBudget = 0x4;
constexpr uint32_t kAllocationFlagStrategyMinMemory = 0x10000;
constexpr uint32_t kAllocationFlagStrategyMinTime = 0x20000;

struct AllocationDesc {
    uint32_t flags = 0;
    HeapType heapType = HeapType::kDefault;
    void* privateData = nullptr;
};

struct Budget {
    uint64_t blockBytes = 0;
    uint64_t allocationBytes = 0;
    uint32_t allocationCount = 0;
    uint64_t usageBytes = 0;
    uint64_t budgetBytes = 0;
};

class Allocator;

class Allocation {
public:
    void Release();
    Resource* GetResource() const { return m_resource; }
    Heap* GetHeap() const { return m_heap; }
    uint64_t GetOffset() const { return 0; }
    uint64_t GetSize() const { return m_size; }
    void SetPrivateData(void* data) { m_privateData = data; }
    void* GetPrivateData() const { return m_privateData; }

private:
    friend class Allocator;
    Allocation() = default;
    Allocator* m_allocator = nullptr;
    Resource* m_resource = nullptr;
    Heap* m_heap = nullptr;
    uint64_t m_size = 0;
    bool m_local = true;
    void* m_privateData = nullptr;
};

class Allocator {
public:
    static HResult Create(Device* device, uint32_t flags, Allocator** allocator);
    void Release();

    // The resource comes back with a reference of its own (the allocation keeps another).
    HResult CreateResource(const AllocationDesc& desc, const ResourceDesc& resourceDesc, uint32_t initialState,
                           const ClearValue* clearValue, Allocation** allocation, Resource** resource);
    void GetBudget(Budget* local, Budget* nonLocal) const;
    uint32_t Flags() const { return m_flags; }
    // Freed upload blocks waiting to be used again.
    uint32_t CachedUploadBlocks() const;

    static constexpr uint32_t kCachedUploadBlocks = 4;

private:
    friend class Allocation;
    Allocator(Device* device, uint32_t flags);
    ~Allocator();
    void Discharge(bool local, uint64_t bytes);
    // A freed block of an upload resource: kept (true, the allocator now holds the reference)
    // while there is room.
    bool KeepUploadBlock(Heap* heap);
    Heap* TakeUploadBlock(uint64_t size);

    Device* m_device;
    uint32_t m_flags;
    std::atomic<uint64_t> m_bytes[2] = {};
    std::atomic<uint32_t> m_count[2] = {};
    mutable std::mutex m_blockLock;
    std::vector<Heap*> m_uploadBlocks;
};

}  // namespace host::gpu
