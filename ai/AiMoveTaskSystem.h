#pragma once
// AiMoveTaskSystem: the move-to tasks of AI. One instance, created by the world-system builder and
// reached through g_aiMoveTaskSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class AiMoveTaskSystem : public WorldObject<AiMoveTaskSystem> {
public:
    AiMoveTaskSystem() = default;
    ~AiMoveTaskSystem() override;

    // Releases every move-to task.
    void Shutdown() override { m_taskCount = 0; }
    uint32_t TaskCount() const { return m_taskCount; }

private:
    uint32_t m_taskCount = 0;
};

extern AiMoveTaskSystem* g_aiMoveTaskSystem;
