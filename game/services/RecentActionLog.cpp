#include "game/services/RecentActionLog.h"

void RecentActionLog::Add(uint32_t id)
{
    if (id == 0) {
        return;
    }
    if (m_count >= kCapacity) {
        for (uint64_t i = 1; i < kCapacity; ++i) {
            m_ids[i - 1] = m_ids[i];
        }
        m_count = kCapacity - 1;
    }
    m_ids[m_count++] = id;
}
