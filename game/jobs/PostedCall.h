#pragma once
// Posted calls: one per-item operation applied to every item of a list (typically a component
// manager's live list) during one frame phase, spread over the game's job workers when the
// calling thread can. A call type is a PostedCall subclass that fixes the operation (RunOne);
// its objects come from a pool of that type, created on the type's first use and kept in the
// ParallelForContextRegistry until the JobTable goes, so steady-state frames allocate nothing.
//
// Life of a call: acquired (PostedCallRegistry::Acquire), then either attached to a parallel job
// whose shares claim the items a few at a time from the job's WorkCursor and whose finishing step
// recycles it, or run inline on the calling thread and recycled there. Spare calls wait on an
// intrusive first-in first-out chain in their pool (oldest handed out first); the chain needs no
// memory of its own, so giving a call back cannot fail.
//
// Threads: Acquire and Recycle may run on any thread (each pool has its own lock; pool creation
// takes the registry's). A call's RunOne runs concurrently on many workers: it may change only its
// own item and what that item owns.
#include <atomic>
#include <cstdint>
#include <new>

#include "game/jobs/JobTable.h"
#include "game/jobs/ParallelForContext.h"
#include "host/sync/CriticalSection.h"

class PostedCallPool;
class PostedCall;

// Marks a new or reused call as belonging to its pool.
void AdoptPostedCall(PostedCall* call, PostedCallPool* pool);

class PostedCall : public ParallelForContext {
public:
    // A share claims a list's items in runs of count / kClaimsPerList, 1 to kMaxClaim items.
    static constexpr uint64_t kClaimsPerList = 32;
    static constexpr uint64_t kMaxClaim = 4;

    // Claims items from the shared cursor until none is left (what every share of the job runs).
    void RunShared(WorkCursor& cursor);
    // Processes the item in that slot of the list.
    virtual void RunOne(void* const* slot) = 0;
    // Gives the call back to its pool (a call made on the stack has none: nothing happens).
    void Recycle();

    // ParallelForContext: a share runs RunShared; the finishing step recycles the call.
    void RunShare(WorkCursor& cursor) final { RunShared(cursor); }
    void RunItem(uint64_t item) final { RunOne(m_items + item); }
    int32_t Finished(ParallelJob* job, uint32_t shareCount, uint32_t reserved) final;

    void SetItems(void* const* items) { m_items = items; }
    PostedCallPool* GetPool() const { return m_pool; }

private:
    friend class PostedCallPool;
    friend void AdoptPostedCall(PostedCall* call, PostedCallPool* pool);
    void* const* m_items = nullptr;
    PostedCallPool* m_pool = nullptr;
    PostedCall* m_nextSpare = nullptr;
};

// The spare calls of one call type. One global instance per type, created by its first acquire.
class alignas(64) PostedCallPool : public ParallelForContextPool {
public:
    PostedCallPool() = default;
    ~PostedCallPool() override;
    PostedCallPool(const PostedCallPool&) = delete;
    PostedCallPool& operator=(const PostedCallPool&) = delete;

    // The oldest spare call, or null when there is none.
    PostedCall* TakeSpare();
    void GiveBack(PostedCall* call);
    uint32_t SpareCount() const { return m_spareCount; }

private:
    host::CriticalSection m_lock;
    PostedCall* m_first = nullptr;
    PostedCall* m_last = nullptr;
    uint32_t m_spareCount = 0;
};

namespace posted_call_detail {

// The pool slot of call type T, cleared again when the registry destroys the pool.
template <class T>
inline std::atomic<ParallelForContextPool*> g_poolOf{nullptr};

// Creates the pool behind `slot` under the registry's lock unless it exists; null without a
// registry or memory.
PostedCallPool* FindOrCreatePool(std::atomic<ParallelForContextPool*>* slot);
// Reports a posted call that could not be had (result 0x96020000, error).
void ReportAcquireFailure();
// Runs the call over the items where the calling thread can: attached to the parallel job it
// runs, through the job table's main job on the main thread, else inline. Recycles it.
void Post(void* const* items, uint64_t count, PostedCall* call);

}  // namespace posted_call_detail

class PostedCallRegistry {
public:
    // A call of type T (T's constructor takes `args`: the phase's frame timer for the types
    // that carry one), a spare one when the pool has one; null when neither pool nor call can
    // be had.
    template <class T, class... Args>
    static T* Acquire(Args&&... args)
    {
        PostedCallPool* pool = posted_call_detail::FindOrCreatePool(&posted_call_detail::g_poolOf<T>);
        if (pool == nullptr) {
            return nullptr;
        }
        T* call = static_cast<T*>(pool->TakeSpare());
        if (call != nullptr) {
            call->~T();
            ::new (call) T(static_cast<Args&&>(args)...);
        } else {
            call = new (std::nothrow) T(static_cast<Args&&>(args)...);
            if (call == nullptr) {
                return nullptr;
            }
        }
        AdoptPostedCall(call, pool);
        return call;
    }
};

// Runs the call over every slot of the list in order on this thread, then recycles it.
void RunPostedCallInline(void* const* items, uint64_t count, PostedCall* call);

// What every posting callback does with its item list: nothing for an empty list; otherwise a
// call of type T (built from `args`) runs over every item exactly once before the list's owner
// changes it again. When no call can be had the failure is reported once and the items still
// run, inline, through a call on the stack.
template <class T, class... Args>
void DispatchPostedCall(void* const* items, uint64_t count, Args&&... args)
{
    if (count == 0) {
        return;
    }
    if (T* call = PostedCallRegistry::Acquire<T>(args...)) {
        posted_call_detail::Post(items, count, call);
        return;
    }
    posted_call_detail::ReportAcquireFailure();
    T onStack(static_cast<Args&&>(args)...);
    RunPostedCallInline(items, count, &onStack);
}
