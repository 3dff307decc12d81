#include "platform/jobs/JobDistributor.h"

#include "platform/jobs/JobClock.h"
#include "platform/jobs/JobWorker.h"

namespace {

// How long (job clock units of 100 ns) a worker's current job must have run before thieves take
// the one job queued behind it: a short job's worker takes its next job sooner than a thief
// could, and the theft costs both of them the queue's cache line.
constexpr int64_t kRobbingPatience = 20;

}  // namespace

Job* JobDistributor::TakeStealable() {
    if (m_count == 0) {
        return nullptr;
    }
    // The most loaded worker that has a stealable job; with every load at 0, the first worker
    // that has one (not a fixed worker that may have none while others do).
    int32_t victim = -1;
    uint64_t largest = 0;
    int64_t now = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_workers[i]->GetStealableCount() == 0) {
            continue;
        }
        // Jobs their own worker is about to take are left to it.
        if (now == 0) {
            now = ReadJobClock();
        }
        if (!m_workers[i]->IsWorthRobbing(now, kRobbingPatience)) {
            continue;
        }
        const uint64_t load = m_workers[i]->GetLoad();
        if (victim < 0 || load > largest) {
            largest = load;
            victim = static_cast<int32_t>(i);
        }
    }
    return victim < 0 ? nullptr : m_workers[victim]->TakeFirstStealable();
}

bool JobDistributor::HasStealable() const {
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_workers[i]->GetStealableCount() != 0) {
            return true;
        }
    }
    return false;
}

uint32_t JobDistributor::LeastLoaded() const {
    if (m_count == 0) {
        return 0;
    }
    // The scan starts after the last choice, so that a burst of pushes onto idle workers spreads
    // over all of them instead of piling onto the first (and every thief onto its lock). Among
    // workers of equal load an awake one wins over one that reported sleeping: it takes the job
    // without a wake-up, which costs the pushing thread a system call and the job the wake-up's
    // latency. An awake worker with load 0 is chosen at once.
    const uint32_t last = m_lastChoice.load(std::memory_order_relaxed);
    const uint32_t start = last + 1 < m_count ? last + 1 : 0;
    // The first worker looked at is usually the one chosen: fetch its queue line for the push
    // that follows at once, rather than for reading now and again for writing later.
    m_workers[start]->PrepareToEnqueue();
    uint32_t best = start;
    uint64_t smallest = UINT64_MAX;
    bool bestSleeps = true;
    for (uint32_t n = 0, i = start; n < m_count; ++n, i = i + 1 < m_count ? i + 1 : 0) {
        const uint64_t load = m_workers[i]->GetLoad();
        if (load > smallest) {
            continue;
        }
        const bool sleeps = m_workers[i]->ReportsSleeping();
        if (load < smallest || (bestSleeps && !sleeps)) {
            smallest = load;
            best = i;
            bestSleeps = sleeps;
            if (load == 0 && !sleeps) {
                break;
            }
        }
    }
    if (best != last) {
        m_lastChoice.store(best, std::memory_order_relaxed);
    }
    return best;
}

int32_t JobDistributor::MostLoaded() const {
    int32_t best = -1;
    uint64_t largest = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint64_t load = m_workers[i]->GetLoad();
        if (best < 0 || load > largest) {
            largest = load;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}
