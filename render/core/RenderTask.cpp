#include "render/core/RenderTask.h"

#include "platform/jobs/JobWorkerPool.h"
#include "render/core/RenderTaskDispatcher.h"

void RenderTask::Setup(RenderTaskDispatcher* dispatcher, uint32_t index)
{
    m_dispatcher = dispatcher;
    m_index = index;
    m_state.store(0, std::memory_order_relaxed);
    m_retry = 0;
}

int32_t RenderTask::CallEntry()
{
    const uint32_t word = m_state.fetch_and(~kNewWork, std::memory_order_acq_rel);
    const int32_t direction = (word & kDirection) != 0 ? 1 : -1;
    GpuParticlePool* pool = m_dispatcher->GetPool();
    return pool->RunTask(m_index, direction, word & kPhaseMask, m_dispatcher->GetSharedValue(),
                         m_dispatcher->MutableRange(m_index));
}

void RenderTask::Run()
{
    m_retry = 0;
    const int32_t answer = CallEntry();
    if (answer == GpuParticlePool::kTaskDone) {
        Complete();
        return;
    }
    ReturnToIdle();
    if (answer != GpuParticlePool::kTaskWaitForWork) {
        Requeue();
        return;
    }
    // Parked until the next post; a post that came in meanwhile takes it out again here.
    m_retry = 1;
    m_parked.store(1, std::memory_order_seq_cst);
    if ((m_state.load(std::memory_order_seq_cst) & kNewWork) != 0 && m_parked.exchange(0, std::memory_order_seq_cst) != 0)
        Requeue();
}

bool RenderTask::IsReady() const
{
    if (!Job::IsReady())
        return false;
    return m_retry == 0 || (m_state.load(std::memory_order_acquire) & kNewWork) != 0;
}

void RenderTask::Requeue()
{
    JobWorkerPool* pool = GetScheduler();
    if (pool == nullptr)
        return;
    const int32_t worker = GetWorkerIndex();
    pool->PushToWorker(worker < 0 ? 0u : static_cast<uint32_t>(worker), this);
}

void RenderTask::Post(uint32_t phase, bool direction)
{
    const uint32_t word = m_state.load(std::memory_order_acquire);
    if ((word & kPhaseMask) != phase) {
        m_state.store(kNewWork | (direction ? kDirection : 0u) | (phase & kPhaseMask), std::memory_order_seq_cst);
        if (m_parked.exchange(0, std::memory_order_seq_cst) != 0)
            Requeue();
        return;
    }
    if (((word & kDirection) != 0) != direction) {
        if (direction)
            m_state.fetch_or(kDirection, std::memory_order_acq_rel);
        else
            m_state.fetch_and(~kDirection, std::memory_order_acq_rel);
    }
}

void RenderTask::RunInline()
{
    JobWorkerPool* pool = m_dispatcher->GetJobPool();
    for (;;) {
        m_retry = 0;
        if (CallEntry() == GpuParticlePool::kTaskDone)
            break;
        // The thread that would post new work is this one: help the pool, then ask again.
        if (pool != nullptr)
            pool->RunWhile(Callable<bool()>::FromFunctor([] { return false; }), false);
    }
    Complete();
}
