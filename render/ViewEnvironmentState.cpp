#include "render/ViewEnvironmentState.h"

namespace {

ViewEnvironmentState g_viewEnvironmentStates[ViewEnvironmentState::kSlotCount];

}  // namespace

ViewEnvironmentState* ViewEnvironmentState::ForSlot(uint32_t slot)
{
    return slot < kSlotCount ? &g_viewEnvironmentStates[slot] : nullptr;
}

bool ViewEnvironmentState::PostQuery(uint32_t entityId, const WorldPosition& position, AnswerFunction answer)
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    if (answer == nullptr || m_queryCount >= kMaxPendingQueries) {
        return false;
    }
    m_queries[m_queryCount++] = Query{entityId, position, answer};
    return true;
}

void ViewEnvironmentState::AnswerQueries(float value)
{
    Query taken[kMaxPendingQueries];
    uint32_t count = 0;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        count = m_queryCount;
        for (uint32_t i = 0; i < count; ++i) {
            taken[i] = m_queries[i];
        }
        m_queryCount = 0;
    }
    // Answered outside the lock: an answer may post the next query.
    for (uint32_t i = 0; i < count; ++i) {
        taken[i].answer(taken[i].entityId, value);
    }
}

uint32_t ViewEnvironmentState::GetPendingCount() const
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    return m_queryCount;
}
