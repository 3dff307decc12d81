#include "platform/jobs/IdleSpin.h"

#include <algorithm>

#include "platform/jobs/ProcessorSets.h"

void IdleSpinBudget::AfterPoll(Outcome outcome) {
    switch (outcome) {
    case Outcome::kFoundWork:
        m_ticks = std::min(kMostTicks, std::max(kLeastTicks, m_ticks * 2));
        break;
    case Outcome::kFoundNothing:
        m_ticks /= 2;
        if (m_ticks < kLeastTicks) {
            m_ticks = 0;
        }
        break;
    case Outcome::kSwitchedOut:
        m_ticks = 0;
        break;
    }
}

void IdleSpinBudget::AfterSleep(int64_t ticks) {
    if (ticks <= kMostTicks) {
        m_ticks = std::min(kMostTicks, std::max(kLeastTicks, m_ticks * 2));
    }
}

IdleSpinSlots& IdleSpinSlots::Shared() {
    static IdleSpinSlots slots(GetLogicalProcessorCount() / 2);
    return slots;
}

bool IdleSpinSlots::TryClaim() {
    uint32_t claimed = m_claimed.load(std::memory_order_relaxed);
    do {
        if (claimed >= m_limit) {
            return false;
        }
    } while (!m_claimed.compare_exchange_weak(claimed, claimed + 1, std::memory_order_relaxed));
    return true;
}

void IdleSpinSlots::Release() { m_claimed.fetch_sub(1, std::memory_order_relaxed); }
