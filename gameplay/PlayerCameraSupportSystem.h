#pragma once
// PlayerCameraSupportSystem: player-side camera support. One instance, created by the world-system
// builder and reached through g_playerCameraSupportSystem from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class PlayerCameraSupportSystem : public WorldObject<PlayerCameraSupportSystem> {
public:
    PlayerCameraSupportSystem() = default;
    ~PlayerCameraSupportSystem() override;

    uint32_t Flags() const { return m_flags; }
    int16_t TargetIndex() const { return m_targetIndex; }
    uint32_t Colour() const { return m_colour; }
    float Scale() const { return m_scale; }

private:
    uint32_t m_flags = 0x200;
    int16_t m_targetIndex = -1;
    uint32_t m_colour = 0xff000000u;
    float m_scale = 1.0f;
};

extern PlayerCameraSupportSystem* g_playerCameraSupportSystem;
