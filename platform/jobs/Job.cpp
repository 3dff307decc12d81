#include "platform/jobs/Job.h"

#include "host/cpu/CpuPause.h"
#include "host/sync/Event.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

// Statistics older than this many ticks are dropped at the next re-arm, so that the average
// follows the job's recent runs.
constexpr uint64_t kRunTicksLimit = 0x3fffff;

}  // namespace

Job::Job(host::Event* completionEvent) : m_completionEvent(completionEvent) {}

Job::~Job() {
    for (auto* node = m_prerequisites.First(); node != nullptr; node = node->next) {
        Job* prerequisite = node->value;
        prerequisite->WaitUntilDone();
        prerequisite->m_dependents.Remove(this);
    }
    const bool done = IsDone();
    for (auto* node = m_dependents.First(); node != nullptr; node = node->next) {
        Job* dependent = node->value;
        dependent->WaitUntilDone();
        if (dependent->m_prerequisites.Remove(this) && !done) {
            dependent->m_counts.fetch_sub(kLinkUnit, std::memory_order_acq_rel);
        }
    }
    m_prerequisites.Clear();
    m_dependents.Clear();
}

bool Job::AddPrerequisite(Job* other) {
    if (other == nullptr || other == this || GetState() == kJobQueued || other->GetState() == kJobQueued) {
        return false;
    }
    if (!other->m_dependents.Contains(this) && !other->m_dependents.PushBack(this)) {
        return false;
    }
    if (m_prerequisites.Contains(other)) {
        return true;
    }
    if (!m_prerequisites.PushBack(other)) {
        // Keep the two lists in step: the other job must not hand us over for a link we lack.
        other->m_dependents.Remove(this);
        return false;
    }
    if (!other->IsDone()) {
        m_counts.fetch_add(kLinkUnit, std::memory_order_acq_rel);
    }
    return true;
}

uint32_t Job::Complete() {
    // Every prerequisite must have finished handing this job over before it moves on.
    while (HandOverInProgress(m_counts.load(std::memory_order_acquire))) {
        host::PauseProcessor();
    }
    m_workerIndex.store(-1, std::memory_order_release);
    m_scheduler.store(nullptr, std::memory_order_release);

    for (auto* node = m_dependents.First(); node != nullptr; node = node->next) {
        Job* dependent = node->value;
        if (PendingOf(dependent->m_counts.fetch_sub(kPendingUnit, std::memory_order_seq_cst)) == 1) {
            JobWorkerPool* scheduler = dependent->m_scheduler.load(std::memory_order_seq_cst);
            const int32_t worker = dependent->m_workerIndex.load(std::memory_order_seq_cst);
            if (scheduler != nullptr && worker >= 0) {
                scheduler->MakeReady(static_cast<uint32_t>(worker), dependent);
            }
        }
        dependent->m_counts.fetch_sub(kCompletingUnit, std::memory_order_release);
    }

    if (m_completionEvent != nullptr) {
        m_completionEvent->Set();
    }
    if (m_completionFunction) {
        m_completionFunction();
    }
    return m_state.exchange(kJobDone, std::memory_order_acq_rel);
}

void Job::Rearm() {
    if (GetState() == kJobIdle) {
        return;
    }
    WaitUntilDone();
    for (auto* node = m_dependents.First(); node != nullptr; node = node->next) {
        node->value->m_counts.fetch_add(kLinkUnit, std::memory_order_acq_rel);
    }
    if (m_runTicks.load(std::memory_order_relaxed) > kRunTicksLimit) {
        m_runTicks.store(0, std::memory_order_relaxed);
        m_runCount.store(0, std::memory_order_relaxed);
    }
    if (m_completionEvent != nullptr) {
        m_completionEvent->Reset();
    }
    m_state.store(kJobIdle, std::memory_order_release);
}

uint64_t Job::GetAverageRunTicks() const {
    const uint64_t count = m_runCount.load(std::memory_order_relaxed);
    if (count == 0) {
        return 1;
    }
    // A job shorter than one tick still occupies its worker: at cost 0 a worker with a long
    // queue of such jobs would look idle to the balancer and to the thieves.
    const uint64_t average = m_runTicks.load(std::memory_order_relaxed) / count;
    return average == 0 ? 1 : average;
}

void Job::WaitUntilDone() {
    while (m_state.load(std::memory_order_acquire) == kJobQueued) {
        host::PauseProcessor();
    }
}

void Job::SetQueued(int32_t workerIndex, JobWorkerPool* scheduler) {
    AssignQueue(workerIndex, scheduler);
    // The queueing thread reads the pending count next (is the job ready?), while a completing
    // prerequisite lowers that count and then reads the scheduler: one full fence here, against
    // the prerequisite's read-modify-write, makes at least one of them see the other. A job
    // without prerequisites has no such partner (its list does not change while it is queued).
    if (!m_prerequisites.IsEmpty()) {
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
}

bool Job::TryClaim() {
    if (!IsReady() || GetState() != kJobQueued || !m_stealable) {
        return false;
    }
    JobWorkerPool* scheduler = m_scheduler.load(std::memory_order_acquire);
    const int32_t worker = m_workerIndex.load(std::memory_order_acquire);
    if (scheduler == nullptr || worker < 0) {
        return false;
    }
    return scheduler->TakeJob(static_cast<uint32_t>(worker), this);
}
