#pragma once
// ViewEnvironmentState: the environment state of one view slot as gameplay reads it: its active
// parameter, whether it wants an answer per position instead, and a queue of asynchronous
// per-entity queries whose answer comes back through a callback with the entity id. Until the
// renderer drives it, it only holds what it is given. Queries may be posted from job workers
// (the queue is locked); the rest is main thread.
#include <cstdint>
#include <mutex>

#include "platform/scene/WorldPosition.h"

class ViewEnvironmentState {
public:
    static constexpr uint32_t kSlotCount = 4;
    static constexpr uint32_t kMaxPendingQueries = 256;
    using AnswerFunction = void (*)(uint32_t entityId, float value);

    // The state of a view slot; null past the last slot.
    static ViewEnvironmentState* ForSlot(uint32_t slot);

    float GetActiveParameter() const { return m_activeParameter; }
    void SetActiveParameter(float value) { m_activeParameter = value; }
    bool WantsPerPositionAnswer() const { return m_perPosition; }
    void SetWantsPerPositionAnswer(bool on) { m_perPosition = on; }

    // Queues a query for the entity at the position; false (nothing queued) when the queue is full
    // or no answer function is given.
    bool PostQuery(uint32_t entityId, const WorldPosition& position, AnswerFunction answer);
    // Hands `value` to every queued query's answer function and empties the queue.
    void AnswerQueries(float value);
    uint32_t GetPendingCount() const;

private:
    struct Query {
        uint32_t entityId = 0;
        WorldPosition position;
        AnswerFunction answer = nullptr;
    };

    float m_activeParameter = 0.0f;
    bool m_perPosition = false;
    mutable std::mutex m_queueLock;
    Query m_queries[kMaxPendingQueries];
    uint32_t m_queryCount = 0;
};
