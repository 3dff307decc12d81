#include "game/jobs/PostedCall.h"

#include <cassert>

#include "game/jobs/ParallelJob.h"
#include "platform/core/Result.h"
#include "platform/jobs/JobWorkerPool.h"

void PostedCall::RunShared(WorkCursor& cursor)
{
    void* const* items = static_cast<void* const*>(cursor.items);
    // Items are claimed in runs of a thirty-second of the list, one to kMaxClaim items: lists of
    // small items would otherwise spend more on the shared counter than on the items, and longer
    // runs would leave shares idle at the end of lists of costly items.
    const uint64_t share = cursor.count / kClaimsPerList;
    const uint64_t batch = share < 1 ? 1 : (share > kMaxClaim ? kMaxClaim : share);
    uint64_t end = 0;
    for (uint64_t i = cursor.ClaimRange(batch, &end); i < cursor.count; i = cursor.ClaimRange(batch, &end)) {
        for (; i < end; ++i) {
            RunOne(items + i);
        }
    }
}

void PostedCall::Recycle()
{
    if (m_pool != nullptr) {
        m_pool->GiveBack(this);
    }
}

int32_t PostedCall::Finished(ParallelJob* job, uint32_t shareCount, uint32_t reserved)
{
    (void)job, (void)shareCount, (void)reserved;
    Recycle();
    return 0;
}

PostedCallPool::~PostedCallPool()
{
    while (PostedCall* call = TakeSpare()) {
        delete call;
    }
}

PostedCall* PostedCallPool::TakeSpare()
{
    host::CriticalSectionScope lock(m_lock);
    PostedCall* call = m_first;
    if (call != nullptr) {
        m_first = call->m_nextSpare;
        if (m_first == nullptr) {
            m_last = nullptr;
        }
        call->m_nextSpare = nullptr;
        --m_spareCount;
    }
    return call;
}

void PostedCallPool::GiveBack(PostedCall* call)
{
    host::CriticalSectionScope lock(m_lock);
    call->m_nextSpare = nullptr;
    if (m_last != nullptr) {
        m_last->m_nextSpare = call;
    } else {
        m_first = call;
    }
    m_last = call;
    ++m_spareCount;
}

namespace {

// The pool of one call type, which clears the type's slot when the registry destroys it.
class SlottedPostedCallPool final : public PostedCallPool {
public:
    explicit SlottedPostedCallPool(std::atomic<ParallelForContextPool*>* slot) : m_slot(slot) {}
    ~SlottedPostedCallPool() override { m_slot->store(nullptr, std::memory_order_release); }

private:
    std::atomic<ParallelForContextPool*>* m_slot;
};

ParallelForContextPool* MakePostedCallPool(std::atomic<ParallelForContextPool*>* slot)
{
    return new (std::nothrow) SlottedPostedCallPool(slot);
}

bool IsRunning(ParallelJob* job)
{
    return job != nullptr && job->HasPostedContext();
}

}  // namespace

namespace posted_call_detail {

PostedCallPool* FindOrCreatePool(std::atomic<ParallelForContextPool*>* slot)
{
    if (ParallelForContextPool* pool = slot->load(std::memory_order_acquire)) {
        return static_cast<PostedCallPool*>(pool);
    }
    ParallelForContextRegistry* registry = g_parallelForContextRegistry;
    if (registry == nullptr) {
        return nullptr;
    }
    return static_cast<PostedCallPool*>(registry->FindOrCreate(slot, &MakePostedCallPool));
}

void ReportAcquireFailure()
{
    ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
}

void Post(void* const* items, uint64_t count, PostedCall* call)
{
    call->SetItems(items);
    JobTable* table = g_jobTable;
    if (table == nullptr) {
        RunPostedCallInline(items, count, call);
        return;
    }
    if (ParallelJob* job = table->FindJob(GetCurrentJobWorkerIndex())) {
        // A job carries one posted call per run: a second would take the first one's place and
        // its items would never run.
        if (IsRunning(job)) {
            assert(!"a second call posted into one parallel job run");
            RunPostedCallInline(items, count, call);
            return;
        }
        job->Cursor().Reset(const_cast<void**>(items), count);
        job->Submit(call, table->Pool(), job->ShareCount(), 0);
        return;
    }
    ParallelJob& main = table->MainJob();
    if (table->IsMainThread() && !IsRunning(&main)) {
        main.Cursor().Reset(const_cast<void**>(items), count);
        main.Run(call, table->Pool(), 0);
        return;
    }
    RunPostedCallInline(items, count, call);
}

}  // namespace posted_call_detail

void AdoptPostedCall(PostedCall* call, PostedCallPool* pool)
{
    call->m_pool = pool;
    call->m_nextSpare = nullptr;
}

void RunPostedCallInline(void* const* items, uint64_t count, PostedCall* call)
{
    call->SetItems(items);
    for (uint64_t i = 0; i < count; ++i) {
        call->RunOne(items + i);
    }
    call->Recycle();
}
