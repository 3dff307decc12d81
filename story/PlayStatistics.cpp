#include "story/PlayStatistics.h"

#include <cstring>

#include "platform/core/Clock.h"

PlayStatistics* g_playStatistics = nullptr;

namespace {

// How long a stance-chain step keeps the chain open for the next.
constexpr int64_t kChainWindow = 3 * kClockUnitsPerSecond;

}  // namespace

PlayStatistics::~PlayStatistics()
{
    g_playStatistics = nullptr;
}

void PlayStatistics::AddToCounter(uint32_t index, int32_t n)
{
    if (!m_countingAllowed || index >= kCounterCount) {
        return;
    }
    const int64_t sum = static_cast<int64_t>(m_counters[index]) + n;
    m_counters[index] = static_cast<int32_t>(sum > kCounterLimit ? kCounterLimit : sum);
}

void PlayStatistics::SetCounter(uint32_t index, int32_t value)
{
    if (index < kCounterCount) {
        m_counters[index] = value;
    }
}

float PlayStatistics::GetCounterFloat(uint32_t index) const
{
    float value = 0.0f;
    if (index < kCounterCount) {
        std::memcpy(&value, &m_counters[index], sizeof(value));
    }
    return value;
}

void PlayStatistics::SetCounterFloat(uint32_t index, float value)
{
    if (index < kCounterCount) {
        std::memcpy(&m_counters[index], &value, sizeof(value));
    }
}

void PlayStatistics::RecordCounterChain(bool chain)
{
    AddToCounter(kChainStepCounter, 1);
    if (!chain) {
        return;
    }
    const int64_t now = GetClockTime();
    const bool open = m_chainWindowOpen && now - m_chainWindowStart < kChainWindow;
    m_chainLength = open ? m_chainLength + 1 : 1;
    if (m_countingAllowed && static_cast<int64_t>(m_chainLength) > GetCounter(kLongestChainCounter)) {
        SetCounter(kLongestChainCounter, static_cast<int32_t>(m_chainLength > uint32_t(kCounterLimit) ? kCounterLimit : m_chainLength));
    }
    if (open) {
        AddToCounter(kChainedStepCounter, 1);
    }
    m_chainWindowOpen = true;
    m_chainWindowStart = now;
}
