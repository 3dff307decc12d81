#include "story/PlayStatistics.h"

#include <cstring>

PlayStatistics* g_playStatistics = nullptr;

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
