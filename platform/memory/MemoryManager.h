#pragma once
// MemoryManager: the memory-system singleton the rest of the program allocates from. It owns
// three shared heaps and four allocator channels. A channel gives a thread its own HeapAllocator
// so threads that allocate heavily do not contend on one lock; threads without an own heap in a
// channel use the main thread's heap of that channel. Which channels a thread gets its own heap
// in follows its kind, declared once when the thread starts (SetupThread).
//
// Channels: 0 default, 1 resource (files, packs, resource loaders), 2 device (GPU device layer),
// 3 graphics (renderer resources).
// Lifetime: created by InitializeMemoryManager right after InitializeMemorySystem on the main
// thread; thread heaps live until Terminate (not released when their thread ends). A heap made
// for a thread is owned by it (its block cache, HeapAllocator.h); the cache is given back to the
// classes when the thread ends.
// Thread-safety: channel tables are guarded by their critical sections; thread slots are
// thread-local; the heaps have their own locks.
#include <atomic>
#include <cstdint>

#include "host/sync/CriticalSection.h"
#include "platform/core/Result.h"
#include "platform/memory/AllocatorRef.h"

class HeapAllocator;

constexpr uint32_t kChannelDefault = 0;
constexpr uint32_t kChannelResource = 1;
constexpr uint32_t kChannelDevice = 2;
constexpr uint32_t kChannelGraphics = 3;
constexpr uint32_t kChannelCount = 4;

// Thread kinds of SetupThread.
constexpr uint32_t kThreadKindMain = 0;
constexpr uint32_t kThreadKindGeneralWorker = 2;
constexpr uint32_t kThreadKindLowPriorityWorker = 3;
constexpr uint32_t kThreadKindGpuWorker = 4;
constexpr uint32_t kThreadKindStorageWorker = 5;
constexpr uint32_t kThreadKindSharedOnly = 6;
constexpr uint32_t kThreadKindGameWorker = 7;
constexpr uint32_t kThreadKindResourceThread = 8;

// The allocation interface of one channel: every call goes to the calling thread's heap of it.
class ChannelAllocatorRef final : public AllocatorRef {
public:
    explicit ChannelAllocatorRef(uint32_t channel = 0) : m_channel(channel) {}
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override;
    void* AllocateDefault(uint64_t size, void** info) override;
    void Free(void* pointer, uint64_t size) override;
    uint32_t GetChannel() const { return m_channel; }

private:
    uint32_t m_channel;
};

struct AllocatorChannel {
    static constexpr uint32_t kMaxInstances = 256;
    HeapAllocator* instances[kMaxInstances] = {};
    uint32_t instanceCount = 0;
    host::CriticalSection lock;
    HeapAllocator* mainInstance = nullptr;
    ChannelAllocatorRef ref;
};

class MemoryManager {
public:
    MemoryManager();
    virtual ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // The calling thread's heap of the channel; without one, the channel's main instance (which
    // is then stored as the thread's). Null while no memory manager is started.
    static HeapAllocator* GetThreadDefaultAllocator();
    static HeapAllocator* GetThreadResourceAllocator();
    static HeapAllocator* GetThreadDeviceAllocator();
    static HeapAllocator* GetThreadGraphicsAllocator();
    static HeapAllocator* GetThreadAllocator(uint32_t channel);

    // Declares the calling thread's kind: own heaps in the kind's channels, the main instances
    // elsewhere. Only while the memory manager is started.
    Result SetupThread(uint32_t kind);
    // With `own`, gives the calling thread its own heap of the channel sized for `kind`;
    // otherwise binds it to the main instance unless it has a heap already.
    Result BindThreadChannel(uint32_t channel, uint32_t kind, bool own);
    // 0 when the last user released it (every heap is gone), -1 otherwise.
    int32_t Terminate();

    HeapAllocator* GetDefaultSharedAllocator() const { return m_shared[0]; }
    HeapAllocator* GetSmallSharedAllocator() const { return m_shared[1]; }
    HeapAllocator* GetLargeSharedAllocator() const { return m_shared[2]; }
    AllocatorRef* GetChannelRef(uint32_t channel) { return &m_channels[channel].ref; }
    HeapAllocator* GetMainInstance(uint32_t channel) const { return m_channels[channel].mainInstance; }
    uint32_t GetInstanceCount(uint32_t channel) const { return m_channels[channel].instanceCount; }
    int32_t GetStartCount() const { return m_startCount; }

private:
    friend Result InitializeMemoryManager();
    Result CreateSharedHeaps();
    Result CreateChannelHeap(uint32_t channel, uint32_t kind);
    HeapAllocator* MakeChannelHeap(uint32_t channel, uint32_t kind);
    void ReleaseEverything();

    HeapAllocator* m_shared[3] = {};
    AllocatorChannel m_channels[kChannelCount];
    int32_t m_startCount = 0;
};

// Creates the memory manager (storage from the system allocator) and its heaps; counted.
Result InitializeMemoryManager();
MemoryManager* GetMemoryManager();
// Destroys the memory manager after a Terminate that returned 0.
void DestroyMemoryManager();
