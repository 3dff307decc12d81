#include "physics/PhysicsJob.h"

#include "physics/PhysicsModule.h"
#include "platform/jobs/JobClock.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/memory/AllocationCalls.h"

#include <cstring>
#include <new>
#include <thread>

PhysicsJob::PhysicsJob() : Job(nullptr)
{
    // A waiting owner may take its own queued jobs back and run them.
    SetStealable(true);
}

PhysicsJob::~PhysicsJob()
{
    while (GetState() == kJobQueued)
        std::this_thread::yield();
}

void PhysicsJob::SetWork(const PhysicsCallback& callback, uint64_t value1, uint64_t value2)
{
    m_callback = callback;
    m_value1 = value1;
    m_value2 = value2;
}

void PhysicsJob::Run()
{
    if (m_callback.userData != nullptr && m_callback.function != nullptr) {
        const int64_t start = ReadJobClock();
        uint64_t value1 = m_value1;
        uint64_t value2 = m_value2;
        m_callback.function(m_callback.userData, m_callback.argument, &value1, &value2);
        const int64_t ticks = ReadJobClock() - start;
        AddRunTicks(ticks > 0 ? static_cast<uint64_t>(ticks) : 0);
    }
    Complete();
}

PhysicsJobSet* PhysicsJobSet::Create(int32_t count)
{
    if (count < 0)
        return nullptr;
    Allocator* heap = GetPhysicsHeap(PhysicsHeap::World);
    auto* set = NewWith<PhysicsJobSet>(heap, 64);
    if (set == nullptr)
        return nullptr;
    set->m_allocator = heap;
    if (count > 0) {
        void* storage = AllocateMemory(sizeof(PhysicsJob) * static_cast<uint64_t>(count), heap, 64);
        if (storage == nullptr) {
            DeleteWith(set, heap);
            return nullptr;
        }
        set->m_jobs = static_cast<PhysicsJob*>(storage);
        for (int32_t i = 0; i < count; ++i) {
            PhysicsJob* job = new (set->m_jobs + i) PhysicsJob();
            job->SetCompletionFunction(Callable<void()>::FromMethod<PhysicsJobSet, &PhysicsJobSet::OnJobDone>(set));
        }
    }
    set->m_count = count;
    return set;
}

void PhysicsJobSet::Destroy(PhysicsJobSet* set)
{
    if (set == nullptr)
        return;
    set->Wait();
    for (int32_t i = set->m_count; i-- > 0;)
        set->m_jobs[i].~PhysicsJob();
    Allocator* heap = set->m_allocator;
    if (set->m_jobs != nullptr)
        FreeMemory(set->m_jobs, sizeof(PhysicsJob) * static_cast<uint64_t>(set->m_count), heap);
    DeleteWith(set, heap);
}

void PhysicsJobSet::Start(const PhysicsCallback& callback, JobWorkerPool* pool, int32_t n, bool wakeEach)
{
    if (n > m_count)
        n = m_count;
    if (n <= 0)
        return;
    m_pending.store(n, std::memory_order_release);
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_jobs[i].GetState() != kJobQueued)
            m_jobs[i].SetWork(callback, ownerValue1, ownerValue2);
    }
    for (int32_t i = 0; i < n; ++i) {
        PhysicsJob& job = m_jobs[i];
        job.Rearm();
        const bool queued = pool != nullptr && (wakeEach ? pool->Push(&job) : pool->Queue(&job));
        if (!queued)
            job.Run();
    }
    if (!wakeEach && pool != nullptr)
        pool->WakeAll();
}

void PhysicsJobSet::RunSome(const PhysicsCallback& callback, JobWorkerPool* pool, int32_t n)
{
    Start(callback, pool, n, true);
}

void PhysicsJobSet::RunAll(const PhysicsCallback& callback, JobWorkerPool* pool)
{
    Start(callback, pool, m_count, false);
}

void PhysicsJobSet::Wait()
{
    if (m_pending.load(std::memory_order_acquire) == 0)
        return;
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_jobs[i].TryClaim())
            m_jobs[i].Run();
    }
    while (m_pending.load(std::memory_order_acquire) != 0)
        __builtin_ia32_pause();
}
