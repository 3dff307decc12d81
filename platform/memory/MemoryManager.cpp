#include "platform/memory/MemoryManager.h"

#include <new>

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/MemorySystem.h"
#include "platform/memory/PageManager.h"

namespace {

std::atomic<MemoryManager*> g_manager{nullptr};
// Bumped on every start, so slots left by threads of an earlier run are never used again.
std::atomic<uint32_t> g_generation{1};

thread_local HeapAllocator* t_slots[kChannelCount] = {};
thread_local uint32_t t_generation = 0;

// A thread that owns heaps gives them up when it ends: their block caches go back to the classes
// (the heaps themselves live until Terminate). Heaps of an earlier run are gone and left alone.
struct ThreadHeapRelease {
    uint32_t generation = 0;
    ~ThreadHeapRelease()
    {
        if (generation == 0 || generation != g_generation.load(std::memory_order_acquire) ||
            t_generation != generation)
            return;
        for (HeapAllocator* heap : t_slots)
            if (heap)
                heap->ReleaseOwnerThread();
    }
};
thread_local ThreadHeapRelease t_heapRelease;

HeapAllocator** ThreadSlots()
{
    const uint32_t generation = g_generation.load(std::memory_order_acquire);
    if (t_generation != generation) {
        for (HeapAllocator*& slot : t_slots)
            slot = nullptr;
        t_generation = generation;
    }
    return t_slots;
}

constexpr uint64_t kMiB = 1ull << 20;

struct HeapShape {
    uint32_t descriptors;
    uint64_t region;
    uint64_t classUnit;
    uint32_t units;
    uint64_t granularity;
    uint64_t limit;
    uint32_t growthUnits;  // region heaps only
};

// The channel heaps per kind; a kind without a row in a channel has no own heap there.
bool ShapeFor(uint32_t channel, uint32_t kind, HeapShape* shape)
{
    switch (channel) {
    case kChannelDefault:
        switch (kind) {
        case kThreadKindMain: *shape = {3072, 256 * kMiB, 2048, 16384, 16, 16384, 0}; return true;
        case kThreadKindGpuWorker: *shape = {128, 64 * kMiB, 512, 1024, 16, 1024, 0}; return true;
        case kThreadKindStorageWorker: *shape = {128, 1024 * kMiB, 2048, 16384, 16, 4096, 0}; return true;
        case kThreadKindGameWorker: *shape = {2048, 128 * kMiB, 512, 1024, 16, 1024, 0}; return true;
        case kThreadKindResourceThread: *shape = {2048, 64 * kMiB, 512, 1024, 16, 1024, 0}; return true;
        default: return false;
        }
    case kChannelResource:
        if (kind != kThreadKindMain && kind != kThreadKindResourceThread)
            return false;
        *shape = {2048, 1024 * kMiB, 512, 512, 16, 1024, 0};
        return true;
    case kChannelDevice:
        switch (kind) {
        case kThreadKindMain: *shape = {8192, 64, 8192, 1024, 32, 2048, 8}; return true;
        case kThreadKindGeneralWorker: *shape = {1024, 2, 256, 32, 16, 1024, 1}; return true;
        case kThreadKindResourceThread: *shape = {1024, 1, 256, 32, 16, 1024, 1}; return true;
        default: return false;
        }
    case kChannelGraphics:
        switch (kind) {
        case kThreadKindGeneralWorker: *shape = {256, 64 * kMiB, 16384, 64, 32, 8192, 0}; return true;
        case kThreadKindMain:
        case kThreadKindResourceThread: *shape = {512, 64 * kMiB, 4096, 32, 16, 512, 0}; return true;
        default: return false;
        }
    default:
        return false;
    }
}

// Which channels a kind gets its own heaps in.
uint32_t OwnChannels(uint32_t kind)
{
    switch (kind) {
    case kThreadKindMain:
    case kThreadKindResourceThread: return 0xF;
    case kThreadKindGeneralWorker: return (1u << kChannelDevice) | (1u << kChannelGraphics);
    case kThreadKindGpuWorker:
    case kThreadKindStorageWorker:
    case kThreadKindGameWorker: return 1u << kChannelDefault;
    default: return 0;
    }
}

template <class T>
T* NewHeap(Allocator* storage)
{
    void* memory = AllocateMemoryFor(sizeof(T), storage, 64, nullptr);
    if (!memory)
        return nullptr;
    T* heap = new (memory) T();
    heap->SetHolder(storage, sizeof(T));
    return heap;
}

}  // namespace

// --- channel interface ---

void* ChannelAllocatorRef::Allocate(uint64_t size, uint64_t alignment, void**)
{
    return AllocateMemory(size, MemoryManager::GetThreadAllocator(m_channel), alignment);
}

void* ChannelAllocatorRef::AllocateDefault(uint64_t size, void**)
{
    return AllocateMemory(size, MemoryManager::GetThreadAllocator(m_channel), 8);
}

void ChannelAllocatorRef::Free(void* pointer, uint64_t size)
{
    FreeMemory(pointer, size, MemoryManager::GetThreadAllocator(m_channel));
}

// --- manager ---

MemoryManager::MemoryManager()
{
    for (uint32_t c = 0; c < kChannelCount; ++c)
        m_channels[c].ref = ChannelAllocatorRef(c);
}

MemoryManager::~MemoryManager() = default;

HeapAllocator* MemoryManager::GetThreadAllocator(uint32_t channel)
{
    HeapAllocator** slots = ThreadSlots();
    if (HeapAllocator* heap = slots[channel])
        return heap;
    MemoryManager* manager = g_manager.load(std::memory_order_acquire);
    if (!manager)
        return nullptr;
    slots[channel] = manager->m_channels[channel].mainInstance;
    return slots[channel];
}

HeapAllocator* MemoryManager::GetThreadDefaultAllocator() { return GetThreadAllocator(kChannelDefault); }
HeapAllocator* MemoryManager::GetThreadResourceAllocator() { return GetThreadAllocator(kChannelResource); }
HeapAllocator* MemoryManager::GetThreadDeviceAllocator() { return GetThreadAllocator(kChannelDevice); }
HeapAllocator* MemoryManager::GetThreadGraphicsAllocator() { return GetThreadAllocator(kChannelGraphics); }

Result MemoryManager::CreateSharedHeaps()
{
    Allocator* system = GetSystemAllocator();
    PageManager* pages = GetPageManager();
    auto configureFailed = [](HeapAllocator* heap, Result result) {
        heap->Release();
        return result;
    };

    HeapAllocator* heap1 = NewHeap<HeapAllocator>(system);
    if (!heap1)
        return kResultSystemObjectExists;
    Result result = heap1->Initialize(pages, kLockOwned, nullptr, system);
    if (Succeeded(result))
        result = heap1->ConfigureCommitted(16384, 0x70000000, 512, 2048, 16, 2048, nullptr, 0x4000, 0, 0x4000);
    if (Failed(result))
        return configureFailed(heap1, result);
    m_shared[0] = heap1;
    SetDefaultSharedAllocator(heap1);

    HeapAllocator* heap2 = NewHeap<HeapAllocator>(system);
    if (!heap2)
        return kResultSystemObjectExists;
    result = heap2->Initialize(heap1, kLockOwned, nullptr, heap1);
    if (Succeeded(result))
        result = heap2->Configure(256, 4 * kMiB, 8192, 32, 16, 512);
    if (Failed(result))
        return configureFailed(heap2, result);
    m_shared[1] = heap2;

    HeapAllocator* heap3 = NewHeap<HeapAllocator>(heap1);
    if (!heap3)
        return kResultSystemObjectExists;
    result = heap3->Initialize(pages, kLockOwned, nullptr, heap1);
    if (Succeeded(result))
        result = heap3->ConfigureCommitted(5120, 1024 * kMiB, 16384, 3072, 32, 2048, nullptr, 0x4000, 0, 0x4000);
    if (Failed(result))
        return configureFailed(heap3, result);
    m_shared[2] = heap3;
    return kResultOk;
}

HeapAllocator* MemoryManager::MakeChannelHeap(uint32_t channel, uint32_t kind)
{
    HeapShape shape;
    if (!ShapeFor(channel, kind, &shape))
        return nullptr;
    HeapAllocator** slots = ThreadSlots();
    HeapAllocator* heap1 = m_shared[0];
    PageManager* pages = GetPageManager();
    Allocator* storage = heap1;
    Allocator* backing = heap1;
    if (channel == kChannelResource || channel == kChannelDevice) {
        HeapAllocator* own = slots[kChannelDefault] ? slots[kChannelDefault] : m_channels[kChannelDefault].mainInstance;
        if (kind == kThreadKindGeneralWorker)
            own = m_channels[kChannelDefault].mainInstance;
        storage = backing = own ? static_cast<Allocator*>(own) : heap1;
    } else if (channel == kChannelGraphics && kind == kThreadKindGeneralWorker) {
        backing = slots[kChannelDevice] ? slots[kChannelDevice] : m_channels[kChannelDevice].mainInstance;
        if (!backing)
            backing = heap1;
    }

    HeapAllocator* heap = nullptr;
    Result result;
    if (channel == kChannelDevice) {
        auto* region = NewHeap<RegionHeapAllocator>(storage);
        if (!region)
            return nullptr;
        heap = region;
        result = region->Initialize(pages, kLockOwned, nullptr, backing);
        if (Succeeded(result))
            result = region->ConfigureRegion(shape.descriptors, static_cast<uint32_t>(shape.region), 0, shape.classUnit,
                                             shape.units, shape.granularity, shape.limit, shape.growthUnits, 0x4000);
        if (Succeeded(result))
            region->SetTopDownThreshold(0x400000);
    } else {
        heap = NewHeap<HeapAllocator>(storage);
        if (!heap)
            return nullptr;
        result = heap->Initialize(pages, kLockOwned, nullptr, backing);
        if (Succeeded(result))
            result = heap->ConfigureCommitted(shape.descriptors, shape.region, shape.classUnit, shape.units,
                                              shape.granularity, shape.limit, nullptr, 0x4000,
                                              channel == kChannelDefault ? shape.region : 0, 0x4000);
    }
    if (Failed(result)) {
        heap->Release();
        ReportMemoryResult("MemoryManager::MakeChannelHeap", result);
        return nullptr;
    }
    heap->SetFlags(kAllocatorCheckOwner);
    return heap;
}

Result MemoryManager::CreateChannelHeap(uint32_t channel, uint32_t kind)
{
    HeapAllocator** slots = ThreadSlots();
    if (slots[channel])
        return kResultOk;
    HeapAllocator* heap = MakeChannelHeap(channel, kind);
    AllocatorChannel& ch = m_channels[channel];
    {
        host::CriticalSectionScope lock(ch.lock);
        if (heap && !slots[channel] && ch.instanceCount < AllocatorChannel::kMaxInstances) {
            ch.instances[ch.instanceCount++] = heap;
            slots[channel] = heap;
            heap->SetOwnerThread();
            t_heapRelease.generation = t_generation;
            heap = nullptr;
        }
        if (kind == kThreadKindMain)
            ch.mainInstance = slots[channel];
        else if (!slots[channel])
            slots[channel] = ch.mainInstance;
    }
    if (heap)
        heap->Release();  // the table was full: the thread uses the main instance
    if (kind == kThreadKindMain && !ch.mainInstance)
        return kMemoryOutOfMemory;
    return kResultOk;
}

Result MemoryManager::BindThreadChannel(uint32_t channel, uint32_t kind, bool own)
{
    if (channel >= kChannelCount || m_startCount == 0)
        return -1;
    if (own)
        return CreateChannelHeap(channel, kind);
    HeapAllocator** slots = ThreadSlots();
    if (!slots[channel])
        slots[channel] = m_channels[channel].mainInstance;
    return kResultOk;
}

Result MemoryManager::SetupThread(uint32_t kind)
{
    if (m_startCount == 0)
        return -1;
    const uint32_t own = OwnChannels(kind);
    for (uint32_t c = 0; c < kChannelCount; ++c)
        BindThreadChannel(c, kind, (own >> c) & 1);
    return kResultOk;
}

void MemoryManager::ReleaseEverything()
{
    HeapAllocator** slots = ThreadSlots();
    for (uint32_t c = kChannelCount; c-- > 0;) {
        AllocatorChannel& ch = m_channels[c];
        host::CriticalSectionScope lock(ch.lock);
        for (uint32_t i = ch.instanceCount; i-- > 0;) {
            ch.instances[i]->Release();
            ch.instances[i] = nullptr;
        }
        ch.instanceCount = 0;
        ch.mainInstance = nullptr;
        slots[c] = nullptr;
    }
    SetDefaultSharedAllocator(nullptr);
    for (int i = 2; i >= 0; --i) {
        if (m_shared[i])
            m_shared[i]->Release();
        m_shared[i] = nullptr;
    }
}

int32_t MemoryManager::Terminate()
{
    if (m_startCount == 0)
        return -1;
    if (--m_startCount != 0)
        return -1;
    ReleaseEverything();
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

Result InitializeMemoryManager()
{
    MemoryManager* manager = g_manager.load(std::memory_order_acquire);
    if (!manager) {
        Allocator* system = GetSystemAllocator();
        if (!system)
            return kResultSystemObjectExists;
        void* storage = system->GetRef()->Allocate(sizeof(MemoryManager), 64, nullptr);
        if (!storage)
            return kResultSystemObjectExists;
        manager = new (storage) MemoryManager();
        g_manager.store(manager, std::memory_order_release);
    }
    if (manager->m_startCount != 0) {
        ++manager->m_startCount;
        return kResultOk;
    }
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    Result result = manager->CreateSharedHeaps();
    for (uint32_t c = 0; c < kChannelCount && Succeeded(result); ++c)
        result = manager->CreateChannelHeap(c, kThreadKindMain);
    if (Failed(result)) {
        // Start-up stops in order: nothing half-made is left behind.
        manager->ReleaseEverything();
        DestroyMemoryManager();
        return result;
    }
    manager->m_startCount = 1;
    return kResultOk;
}

MemoryManager* GetMemoryManager() { return g_manager.load(std::memory_order_acquire); }

void DestroyMemoryManager()
{
    MemoryManager* manager = g_manager.exchange(nullptr, std::memory_order_acq_rel);
    if (!manager)
        return;
    manager->~MemoryManager();
    if (Allocator* system = GetSystemAllocator())
        system->GetRef()->Free(manager, sizeof(MemoryManager));
}
