#pragma once
// AiMovementSystem: AI movement. One instance, created by the world-system builder and reached
// through g_aiMovementSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread, except the synchronisation step (under its lock).
#include <mutex>

#include "game/world/WorldObject.h"

class AiMovementSystem : public WorldObject<AiMovementSystem> {
public:
    AiMovementSystem() = default;
    ~AiMovementSystem() override;

    static constexpr uint32_t kNoDestination = 0xFFFFFFFFu;
    // Starts a move request of the kind for the entity toward a placed object; its id (never 0).
    uint32_t StartMoveRequest(int32_t kind, uint32_t entityId, uint32_t destination)
    {
        (void)kind, (void)entityId, (void)destination;
        ++m_started;
        return m_started;
    }
    void CancelMoveRequest(uint32_t requestId) { (void)requestId; }
    uint32_t GetStartedRequestCount() const { return m_started; }
    // Where the guide leads (a placed object's layout id).
    uint32_t guideDestination = kNoDestination;
    // Set while the secondary move service runs.
    bool secondaryMoveActive = false;

    // The service's lock; the navigation agents' worker step runs the synchronisation under it.
    std::mutex& GetLock() { return m_lock; }
    // Brings the movement requests in step with the agents' snapshots of this frame (the caller
    // holds the lock).
    void SynchronizeAgents() { ++m_synchronizations; }
    uint32_t GetSynchronizationCount() const { return m_synchronizations; }

private:
    std::mutex m_lock;
    uint32_t m_started = 0;
    uint32_t m_synchronizations = 0;
};

extern AiMovementSystem* g_aiMovementSystem;
