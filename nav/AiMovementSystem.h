#pragma once
// AiMovementSystem: AI movement. One instance, created by the world-system builder and reached
// through g_aiMovementSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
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

private:
    uint32_t m_started = 0;
};

extern AiMovementSystem* g_aiMovementSystem;
