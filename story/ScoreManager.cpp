#include "story/ScoreManager.h"

#include <algorithm>

ScoreManager* g_scoreManager = nullptr;

ScoreManager::~ScoreManager()
{
    g_scoreManager = nullptr;
}

void ScoreManager::RemoveListener(ScoreListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void ScoreManager::StartCounting()
{
    m_counting = true;
    for (ScoreListener* listener : m_listeners) {
        listener->OnScoreStarted();
    }
}

void ScoreManager::StopCounting()
{
    m_counting = false;
    for (ScoreListener* listener : m_listeners) {
        listener->OnScoreStopped();
    }
}

void ScoreManager::Reset()
{
    for (ScoreListener* listener : m_listeners) {
        listener->OnScoreReset();
    }
    for (uint32_t& counter : m_counters) {
        counter = 0;
    }
    m_hitCount = 0;
}

void ScoreManager::NotifyPlayerHit(const HitRecord& hit)
{
    for (ScoreListener* listener : m_listeners) {
        listener->OnScoreHit(hit);
    }
    if (m_recordingHits) {
        ++m_hitCount;
    }
}
