#pragma once
// NavigationObstacle: a dynamic obstacle of the navigation service: where it stands (placement,
// orientation block, size), the parameter record its owner gave it and fifteen flag bits its
// owner switches (which of them the service acts on is the service's). Made and destroyed only by
// the NavigationSystem; its owner keeps the pointer until it hands it back. Gameplay thread.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

// The parameter record of an obstacle: up to eight 32-bit values and how many are used.
struct NavObstacleParams {
    static constexpr uint32_t kMaxValues = 8;
    uint32_t values[kMaxValues] = {};
    uint32_t count = 0;
};

// What an obstacle is made from.
struct NavObstacleDescription {
    WorldPosition placement;
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // the 16-byte orientation block
    Vector3 size;
    NavObstacleParams parameters;
};

class NavigationObstacle {
public:
    static constexpr uint32_t kFlagCount = 15;

    explicit NavigationObstacle(const NavObstacleDescription& description) : m_description(description) {}

    // Sets or clears flag 0 to 14; any other flag number is ignored.
    void SetFlag(uint32_t flag, bool on)
    {
        if (flag < kFlagCount) {
            m_flags = on ? (m_flags | (1u << flag)) : (m_flags & ~(1u << flag));
        }
    }
    bool GetFlag(uint32_t flag) const { return flag < kFlagCount && ((m_flags >> flag) & 1u) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    const NavObstacleDescription& GetDescription() const { return m_description; }
    // Moves the obstacle (its owner moved); the service sees the move through the change bits
    // the owner marks.
    void SetPlacement(const WorldPosition& placement, const float orientation[4])
    {
        m_description.placement = placement;
        for (uint32_t i = 0; i < 4; ++i) {
            m_description.orientation[i] = orientation[i];
        }
    }
    static constexpr uint32_t kChangedPlacement = 0x20;
    void MarkChanged(uint32_t bits) { m_changes |= bits; }
    uint32_t GetChanges() const { return m_changes; }
    void ClearChanges() { m_changes = 0; }
    // Set once the service has taken it out of its live list.
    bool IsRemoved() const { return m_removed; }

private:
    friend class NavigationSystem;

    NavObstacleDescription m_description;
    uint32_t m_flags = 0;
    uint32_t m_changes = 0;
    bool m_removed = false;
};
