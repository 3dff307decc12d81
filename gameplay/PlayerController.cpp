#include "gameplay/PlayerController.h"

PlayerController* g_playerController = nullptr;

PlayerController::~PlayerController()
{
    g_playerController = nullptr;
}

void PlayerController::AppendLogEntry(uint32_t id)
{
    if (m_recentLogCount == kRecentLogCount) {
        for (uint32_t i = 1; i < kRecentLogCount; ++i) {
            m_recentLogs[i - 1] = m_recentLogs[i];
        }
        --m_recentLogCount;
    }
    m_recentLogs[m_recentLogCount++] = id;
}
