#include "platform/jobs/DeferredReleaseQueue.h"

#include <atomic>
#include <new>

#include "platform/jobs/DeferredReleasable.h"
#include "platform/jobs/JobMemory.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

std::atomic<DeferredReleaseQueue*> g_queue{nullptr};

}  // namespace

bool DeferredReleaseQueue::Create(JobWorkerPool* releasePool) {
    if (g_queue.load(std::memory_order_acquire) != nullptr) {
        return false;
    }
    void* memory = AllocateJobMemory(sizeof(DeferredReleaseQueue), 64);
    if (memory == nullptr) {
        return false;
    }
    g_queue.store(::new (memory) DeferredReleaseQueue(releasePool), std::memory_order_release);
    return true;
}

void DeferredReleaseQueue::Destroy() {
    DeferredReleaseQueue* queue = g_queue.load(std::memory_order_acquire);
    if (queue == nullptr) {
        return;
    }
    queue->~DeferredReleaseQueue();
    FreeJobMemory(queue, sizeof(DeferredReleaseQueue), 64);
}

DeferredReleaseQueue* DeferredReleaseQueue::Get() { return g_queue.load(std::memory_order_acquire); }

DeferredReleaseQueue::DeferredReleaseQueue(JobWorkerPool* releasePool) : m_releasePool(releasePool) {
    for (ContextEventJob& job : m_releaseJobs) {
        job.SetFunction(Callable<void(uint64_t*)>::FromFunctor(
            [](uint64_t* context) { DestroyChain(reinterpret_cast<DeferredReleasable*>(*context)); }));
    }
}

DeferredReleaseQueue::~DeferredReleaseQueue() {
    // The release jobs wait for their runs in their own destructors; the global goes first so
    // that late releases are destroyed at once instead of joining a dying queue.
    g_queue.store(nullptr, std::memory_order_release);
    for (ContextEventJob& job : m_releaseJobs) {
        job.Rearm();
    }
}

Result DeferredReleaseQueue::Enqueue(DeferredReleasable* object, bool needsPreparation) {
    if (object == nullptr) {
        return kResultOk;
    }
    DeferredReleaseQueue* queue = Get();
    if (queue == nullptr) {
        if (needsPreparation) {
            object->PrepareRelease();
        }
        object->DestroyReleased();
        return kResultOk;
    }
    host::CriticalSectionScope lock(queue->m_lock);
    Push(needsPreparation ? queue->m_incomingJob : queue->m_jobLists[queue->m_currentSlot], object);
    return kResultOk;
}

void DeferredReleaseQueue::ReleaseOnMainThread(DeferredReleasable* object) {
    if (object == nullptr) {
        return;
    }
    DeferredReleaseQueue* queue = Get();
    if (queue == nullptr) {
        object->DestroyReleased();
        return;
    }
    host::CriticalSectionScope lock(queue->m_lock);
    Push(queue->m_mainLists[queue->m_currentSlot], object);
}

void DeferredReleaseQueue::Push(DeferredReleasable*& chain, DeferredReleasable* object) {
    object->SetReleaseNext(chain);
    chain = object;
}

void DeferredReleaseQueue::Splice(DeferredReleasable*& incoming, DeferredReleasable*& list, bool prepare) {
    if (incoming == nullptr) {
        return;
    }
    DeferredReleasable* last = nullptr;
    for (DeferredReleasable* object = incoming; object != nullptr; object = object->GetReleaseNext()) {
        if (prepare) {
            object->PrepareRelease();
        }
        last = object;
    }
    last->SetReleaseNext(list);
    list = incoming;
    incoming = nullptr;
}

void DeferredReleaseQueue::DestroyChain(DeferredReleasable* first) {
    while (first != nullptr) {
        DeferredReleasable* next = first->GetReleaseNext();
        first->DestroyReleased();
        first = next;
    }
}

void DeferredReleaseQueue::Tick() {
    // The job used now last ran 16 ticks ago; a run still going is waited for here.
    ContextEventJob& job = m_releaseJobs[m_nextJob];
    job.Rearm();

    host::CriticalSectionScope lock(m_lock);
    Splice(m_incomingJob, m_jobLists[m_currentSlot], true);
    Splice(m_incomingMain, m_mainLists[m_currentSlot], false);

    if (DeferredReleasable* chain = m_jobLists[m_oldestSlot]) {
        m_jobLists[m_oldestSlot] = nullptr;
        job.SetContext(reinterpret_cast<uint64_t>(chain));
        if (m_releasePool != nullptr && m_releasePool->Push(&job)) {
            m_nextJob = (m_nextJob + 1) % kReleaseJobs;
        } else {
            // No pool to run the job: the objects are still due, destroy them here.
            DestroyChain(chain);
        }
    }

    DeferredReleasable* mainChain = m_mainLists[m_oldestSlot];
    m_mainLists[m_oldestSlot] = nullptr;
    DestroyChain(mainChain);

    m_currentSlot = m_oldestSlot;
    m_oldestSlot = (m_oldestSlot + 1) % kFrameSlots;
}

uint32_t DeferredReleaseQueue::CountNonEmptyChains() {
    host::CriticalSectionScope lock(m_lock);
    uint32_t count = (m_incomingJob != nullptr ? 1 : 0) + (m_incomingMain != nullptr ? 1 : 0);
    for (uint32_t slot = 0; slot < kFrameSlots; ++slot) {
        count += (m_jobLists[slot] != nullptr ? 1 : 0) + (m_mainLists[slot] != nullptr ? 1 : 0);
    }
    return count;
}

void DeferredReleaseQueue::Flush() {
    uint32_t previous = UINT32_MAX;
    for (;;) {
        for (uint32_t i = 0; i < kFrameSlots; ++i) {
            Tick();
        }
        for (ContextEventJob& job : m_releaseJobs) {
            job.Rearm();
        }
        const uint32_t count = CountNonEmptyChains();
        // Objects destroyed during a flush may release others; stop when that no longer shrinks.
        if (count == 0 || count > previous) {
            return;
        }
        previous = count;
    }
}
