#pragma once
// EntityAnchor: entities re-parented under anchors. One instance, created by the world-system
// builder and reached through g_entityAnchor from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class EntityAnchor : public WorldObject<EntityAnchor> {
public:
    // Flag bits.
    static constexpr uint32_t kFlagActive = 1u << 0;

    EntityAnchor() = default;
    ~EntityAnchor() override;

    // A row is applied and its base part was found.
    bool IsActive() const { return (m_flags & kFlagActive) != 0; }
    uint32_t GetFlags() const { return m_flags; }

private:
    uint32_t m_flags = 0;
};

extern EntityAnchor* g_entityAnchor;
