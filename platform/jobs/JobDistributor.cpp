#include "platform/jobs/JobDistributor.h"

#include "platform/jobs/JobWorker.h"

Job* JobDistributor::TakeStealable() {
    if (m_count == 0) {
        return nullptr;
    }
    // The most loaded worker that has a stealable job; with every load at 0, the first worker
    // that has one (not a fixed worker that may have none while others do).
    int32_t victim = -1;
    uint64_t largest = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_workers[i]->GetStealableCount() == 0) {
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
    // over all of them instead of piling onto the first (and every thief onto its lock).
    const uint32_t start = (m_lastChoice.load(std::memory_order_relaxed) + 1) % m_count;
    uint32_t best = start;
    uint64_t smallest = UINT64_MAX;
    for (uint32_t n = 0; n < m_count; ++n) {
        const uint32_t i = (start + n) % m_count;
        const uint64_t load = m_workers[i]->GetLoad();
        if (load == 0) {
            best = i;
            break;
        }
        if (load < smallest) {
            smallest = load;
            best = i;
        }
    }
    m_lastChoice.store(best, std::memory_order_relaxed);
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
