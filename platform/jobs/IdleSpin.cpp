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

AwakeWorkers& AwakeWorkers::Shared() {
    static AwakeWorkers awake(GetLogicalProcessorCount());
    return awake;
}
