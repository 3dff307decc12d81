#pragma once
// Allocator: the base of every heap of the program. It hands out blocks from a region of address
// space and takes them back. Concrete allocators (block, unit, range, heap, malloc-backed, page
// manager) override the virtual operations; everybody else allocates through AllocateMemory,
// AllocateMemoryFor and FreeMemory (AllocationCalls.h), always naming the allocator.
//
// The base carries what all concrete allocators share: the lock, the expansion chain used when an
// allocator runs full, the list of client allocators that took regions from it and the embedded
// AllocatorRef through which code that only allocates and frees holds an allocator.
//
// Lifetime: reference counted, the creator owns the first reference. The last Release runs
// Shutdown and destroys the object (giving its storage back to its holder when it has one).
// Objects in static storage end with Terminate instead.
// Locking: an allocator's lock may be held while its page source's lock is taken, never the reverse.
#include <cstddef>
#include <cstdint>

#include "platform/core/RefCountedObject.h"
#include "platform/core/Result.h"
#include "platform/memory/AllocatorList.h"
#include "platform/memory/AllocatorRef.h"
#include "platform/memory/MemoryResults.h"
#include "platform/memory/OwnerCache.h"

namespace host {
class CriticalSection;
}
struct BlockSpan;

// Lock modes (low byte of the flags).
constexpr uint32_t kLockOwned = 0;     // the allocator owns a critical section from its backing allocator
constexpr uint32_t kLockNone = 1;      // no lock: protected by its owner
constexpr uint32_t kLockExternal = 2;  // a lock supplied by the creator, or none

// Flag bits.
constexpr uint32_t kAllocatorInitialized = 0x10000;
constexpr uint32_t kAllocatorNoRetry = 0x20000;
constexpr uint32_t kAllocatorIsExpansion = 0x40000;
constexpr uint32_t kAllocatorNotForwarded = 0x80000;
constexpr uint32_t kAllocatorFixedGrowth = 0x100000;
constexpr uint32_t kAllocatorCheckOwner = 0x200000;

// Expansions double their size up to this many times.
constexpr uint32_t kMaxExpansionDoublings = 12;

// A Trim without force gives back an allocator's cached blocks only once the cache has been left
// alone this long (clock units).
constexpr int64_t kIdleClockUnits = 299999;

class Allocator : public RefCountedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    Allocator();
    ~Allocator() override;
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // Called by the last Release (and by Terminate): gives back expansions and the own lock.
    virtual void Shutdown();
    virtual Result Initialize(Allocator* pageSource, uint32_t lockMode, host::CriticalSection* externalLock,
                              Allocator* backing);
    virtual void* Allocate(uint64_t size, uint64_t alignment, void** info) = 0;
    virtual void* AllocateFor(uint64_t size, uint64_t alignment, Allocator* owner, void** info);
    virtual void* AllocateRegion(uint64_t size, uint64_t alignment, Allocator* owner, void** info);
    virtual void Free(void* pointer, uint64_t size) = 0;
    virtual void FreeIfNotNull(void* pointer, uint64_t size);
    virtual void FreeRegion(void* pointer, uint64_t size);
    virtual Result ResizeBlock(void* pointer, uint64_t newSize, uint64_t noCache, uint64_t reserved);
    virtual bool Owns(const void* pointer);
    virtual bool IsEmpty() = 0;
    virtual void* GetBlockInfo(const void* pointer);
    virtual uint64_t GetFreeBytes() = 0;
    virtual Allocator* CreateExpansion(uint64_t minimumSize);
    virtual void Trim(bool force, bool reserved);
    // Allocators of equal blocks tell where their blocks lie (the small-block area records it).
    virtual const BlockSpan* GetBlockSpan() const { return nullptr; }

    // For allocators in static storage, embedded or owned by a singleton: drops the creator's
    // reference without destroying, shuts down and clears the initialised flag.
    void Terminate();

    AllocatorRef* GetRef() { return &m_ref; }
    // The lock-free block cache of a heap made for one thread (OwnerCache.h). Every allocator
    // has one, so that the inline paths of the allocation calls reach it without a pointer
    // hop; only heaps set one up, and it is never owned elsewhere.
    OwnerCache* GetOwnerCache() { return &m_ownerCache; }
    const OwnerCache* GetOwnerCache() const { return &m_ownerCache; }

    uint32_t GetFlags() const { return m_allocatorFlags; }
    void SetFlags(uint32_t bits) { m_allocatorFlags |= bits; }
    void ClearFlags(uint32_t bits) { m_allocatorFlags &= ~bits; }
    uint32_t GetTag() const { return (m_allocatorFlags >> 8) & 0xFF; }
    void SetTag(uint32_t tag) { m_allocatorFlags = (m_allocatorFlags & ~0xFF00u) | ((tag & 0xFF) << 8); }
    bool IsInitialized() const { return (m_allocatorFlags & kAllocatorInitialized) != 0; }

    uint8_t* GetRegionBase() const { return m_regionBase; }
    uint64_t GetRegionSize() const { return m_regionSize; }
    uint64_t GetGrowthSize() const { return m_growthSize; }
    Allocator* GetPageSource() const { return m_pageSource; }
    Allocator* GetBacking() const { return m_backing; }
    Allocator* GetRoot() const { return m_root; }
    // The allocator that answers for this one: its root when it is an expansion, else itself.
    Allocator* RootOrSelf() { return m_root ? m_root : this; }
    uint32_t GetExpansionCount() const { return m_expansions.count; }
    uint32_t GetClientCount() const { return m_clients.count; }
    bool InOwnRegion(const void* pointer) const
    {
        auto p = static_cast<const uint8_t*>(pointer);
        return m_regionBase && p >= m_regionBase && p < m_regionBase + m_regionSize;
    }
    // Storage of this object came from `holder` (size bytes); Release gives it back there.
    void SetHolder(Allocator* holder, uint64_t size)
    {
        m_holder = holder;
        m_holderSize = size;
    }

    void Lock();
    void Unlock();
    host::CriticalSection* GetLock() const { return m_lock; }

    // Walks `fn(Allocator*)` over the clients list (under the caller's care for locking).
    template <class Fn>
    void ForEachClient(Fn&& fn)
    {
        for (AllocatorLink* n = m_clients.first; n; n = n->next)
            fn(n->owner);
    }
    template <class Fn>
    void ForEachExpansion(Fn&& fn)
    {
        for (AllocatorLink* n = m_expansions.first; n; n = n->next)
            fn(n->owner);
    }

protected:
    OwnerCache m_ownerCache;  // first, beside the object's head: the allocation calls read it

    // The last release shuts the allocator down, then gives its storage back to its holder
    // (or deletes it when it has none). Terminate drops its reference without destroying.
    void OnFinalRelease() override { Shutdown(); }
    void Destroy() override;

    // Enters this allocator into its page source's clients (and forwarding) list.
    void RegisterWithPageSource();
    void UnregisterFromPageSource();
    // Offers a free to the forwarding clients; true when one of them took it.
    bool ForwardFree(void* pointer, uint64_t size);
    // The allocation path once the own region is full: available expansions, then a new one.
    // Called under the lock.
    void* AllocateFromExpansions(uint64_t size, uint64_t alignment, bool useFor, Allocator* owner, void** info);
    // Frees into the expansion that contains the pointer (hint when known), through its Free or,
    // with viaFreeIfNotNull, its FreeIfNotNull. An expansion left empty is released. Returns false
    // when no expansion contains the pointer. Called under the lock.
    bool FreeIntoExpansion(void* pointer, uint64_t size, Allocator* hint, bool viaFreeIfNotNull = false);
    Allocator* FindExpansion(const void* pointer);
    // The shared expansion sizing rule: growth size x 2^n, n = min(expansions + 1, 12), retried with
    // smaller n; at least the request rounded up to `unit` unless growth is fixed.
    Allocator* CreateSizedExpansion(uint64_t minimumSize, uint64_t unit);
    // Hooks of CreateSizedExpansion: construct a blank object of the concrete class in storage of
    // ExpansionObjectSize() bytes, and configure it with a region of the given size.
    virtual uint64_t ExpansionObjectSize() const { return 0; }
    virtual Allocator* ConstructExpansion(void* storage) { (void)storage; return nullptr; }
    virtual Result ConfigureExpansion(Allocator* expansion, uint64_t regionSize)
    {
        (void)expansion;
        (void)regionSize;
        return kMemoryNotSupported;
    }
    // Sets up a new expansion object taken from the backing allocator: holder, root, inherited flags.
    // Returns it initialised with lock mode 1 over the page source, or null.
    Allocator* PrepareExpansion(Allocator* expansion, uint64_t objectSize);
    void InsertAvailable(Allocator* expansion);
    void RemoveAvailable(Allocator* expansion);
    void ReleaseExpansion(Allocator* expansion);

    uint8_t* m_regionBase = nullptr;
    uint64_t m_regionSize = 0;
    uint64_t m_growthSize = 0;
    Allocator* m_pageSource = nullptr;
    Allocator* m_backing = nullptr;
    Allocator* m_root = nullptr;
    Allocator* m_holder = nullptr;
    uint64_t m_holderSize = 0;
    AllocatorList m_expansions;
    AllocatorLink m_expansionLink;
    AllocatorList m_clients;
    AllocatorLink m_clientLink;
    AllocatorList m_forwarding;
    AllocatorLink m_forwardingLink;
    AllocatorList m_available;
    AllocatorLink m_availableLink;
    host::CriticalSection* m_lock = nullptr;
    AllocatorRef m_ref;
    uint32_t m_allocatorFlags = kLockExternal;
    bool m_terminating = false;
};

// Takes the allocator's lock (when it has one) for a scope.
class AllocatorLockScope {
public:
    explicit AllocatorLockScope(Allocator* allocator) : m_allocator(allocator) { m_allocator->Lock(); }
    ~AllocatorLockScope() { m_allocator->Unlock(); }
    AllocatorLockScope(const AllocatorLockScope&) = delete;
    AllocatorLockScope& operator=(const AllocatorLockScope&) = delete;

private:
    Allocator* m_allocator;
};
