#pragma once
// OwnerCache: the part of a heap made for one thread that its owner reaches with no lock, no
// atomic read-modify-write and no call: for each cached size class a short list of blocks the
// owner freed, linked through their first word. Every allocator carries one (Allocator.h), so the
// allocation calls (AllocationCalls.h) try it inline, with no pointer hop, before they call the
// allocator; only a heap (HeapAllocator.h) sets it up and takes an owner. The heap sends misses
// to its classes under the class lock and gives the cached blocks back on trim, thread exit and
// shutdown.
//
// Only the owning thread reads or writes the lists. Another thread only sets the flush-request
// bit of `owner` (a trim asked from elsewhere); the inline paths then no longer match and the
// owner carries the request out at its next call. A freed block carries its address scrambled
// with `markKey` in its second word, so a second free of a cached block is sent to the heap's
// locked path, which ignores it.
//
// The free test reads the small-block area's per-unit spans without the lock: the entry of a
// unit is fixed while any block of it is in use, and the owner only frees blocks it holds.
#include <atomic>
#include <cstdint>

#include "platform/memory/BlockSpan.h"

#if !__has_builtin(__builtin_thread_pointer)
// A per-thread address: unique among the threads alive at one time; its low bit is clear.
extern constinit thread_local uint16_t t_ownerToken;
#endif

struct OwnerClassCache {
    void* head = nullptr;
    uint32_t room = 0;   // blocks the list may still take
    uint32_t limit = 0;  // 0: the class is not cached
};
static_assert(sizeof(OwnerClassCache) == 16, "lists are addressed by block size in 16-byte steps");

struct OwnerCache {
    static constexpr uintptr_t kFlushRequested = 1;

    // The owning thread's token, with kFlushRequested while another thread asks for a flush;
    // 0 while nobody owns the heap.
    std::atomic<uintptr_t> owner{0};
    uint64_t classLimit = 0;  // largest class block size: requests of 1 to classLimit bytes have a list
    uint64_t stepMask = 0;    // (granularity - 1) & ~15; the granularity is a power of two, at least 16
    const uint8_t* areaBase = nullptr;  // the small-block area's own region
    uint64_t areaBytes = 0;
    uint32_t unitShift = 0;
    // Per unit of that region: the span of the class allocator there, or the empty span.
    const BlockSpan* spans = nullptr;
    uintptr_t markKey = 0;
    // One list per 16 bytes of block size (classLimit / 16 of them; list b / 16 - 1 holds blocks
    // of b bytes), so that no division finds a list. Lists of sizes that are no class, and of
    // classes too large to cache, have no room. Null while the cache is off.
    OwnerClassCache* lists = nullptr;

    // Unique among the threads alive at one time, with the low bit clear. The thread pointer
    // (the thread's control block) is compared in one instruction.
    static uintptr_t CallingThreadToken()
    {
#if __has_builtin(__builtin_thread_pointer)
        return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
        return reinterpret_cast<uintptr_t>(&t_ownerToken);
#endif
    }
    // True for the owner, whether or not a flush is asked.
    bool IsOwnedByCallingThread() const
    {
        return (owner.load(std::memory_order_relaxed) & ~kFlushRequested) == CallingThreadToken();
    }
    // True for the owner when no flush is asked: the inline paths may run.
    bool IsReadyForCallingThread() const { return owner.load(std::memory_order_relaxed) == CallingThreadToken(); }
    uintptr_t FreedMark(const void* pointer) const { return reinterpret_cast<uintptr_t>(pointer) ^ markKey; }
    // The list of blocks of `blockSize` bytes (a class size, at most classLimit).
    OwnerClassCache& ListFor(uint64_t blockSize) const
    {
        return *reinterpret_cast<OwnerClassCache*>(reinterpret_cast<uint8_t*>(lists) + blockSize - 16);
    }
    // The list of the class serving a request of 1 to classLimit bytes: the request's 16-byte
    // step, moved up to the last step of its class.
    OwnerClassCache& ListForRequest(uint64_t size) const
    {
        return *reinterpret_cast<OwnerClassCache*>(reinterpret_cast<uint8_t*>(lists) +
                                                   (((size - 1) | stepMask) & ~uint64_t(15)));
    }

    // Owner only: a block from the list, or null.
    static void* Pop(OwnerClassCache& list)
    {
        void* block = list.head;
        if (!block)
            return nullptr;
        void** words = static_cast<void**>(block);
        list.head = words[0];
        ++list.room;
        words[1] = nullptr;  // no longer carries the freed mark
        return block;
    }

    // Owner only, no flush asked: a cached block for a request of `size` bytes whose alignment is
    // at most 16, or null when the request must go to the heap.
    void* TryAllocate(uint64_t size)
    {
        if (size - 1 >= classLimit)
            return nullptr;
        return Pop(ListForRequest(size));
    }

    // Owner only, no flush asked: pushes P on its class list; false when P must take the heap's
    // locked path (outside the area's own region, not a block start, a full list, possibly freed
    // already).
    bool TryFree(void* pointer)
    {
        const uint64_t offset = static_cast<uint64_t>(static_cast<const uint8_t*>(pointer) - areaBase);
        if (offset >= areaBytes)
            return false;
        // Area units are held by this heap's classes only, so a span's block size is a class size.
        const BlockSpan& span = spans[offset >> unitShift];
        if (!span.IsBlockStart(pointer))
            return false;
        OwnerClassCache& list = ListFor(span.blockSize);
        void** words = static_cast<void**>(pointer);
        // P is a block of this heap now; where a caller passes some other object the compiler
        // would otherwise warn about the two words read and written on the path it cannot rule out.
        asm("" : "+r"(words));
        if (list.room == 0 || reinterpret_cast<uintptr_t>(words[1]) == FreedMark(pointer))
            return false;
        words[1] = reinterpret_cast<void*>(FreedMark(pointer));
        // Kept two plain stores: merged, they cost two more instructions to pair the values.
        asm("" : "+r"(words));
        words[0] = list.head;
        list.head = pointer;
        --list.room;
        return true;
    }
};
