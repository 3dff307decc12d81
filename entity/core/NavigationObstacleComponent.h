#pragma once
// NavigationObstacleComponent (component type 21): up to 28 dynamic obstacles of the navigation
// service that an entity holds while it exists. The entity's state switches two of their flags:
// flag 3 (and flag 4 when the change applies) is on exactly while no state bit of the entity is
// switched off. Everything goes back to the service at shutdown. Filled by the entity's owner (a
// placed object); main thread.
#include <cstdint>

#include "entity/core/Component.h"

class NavigationObstacle;
struct NavObstacleDescription;

class NavigationObstacleComponent final : public TypedComponent<NavigationObstacleComponent> {
public:
    static constexpr uint32_t kSlotCount = 28;
    static constexpr uint32_t kActiveFlag = 3;
    static constexpr uint32_t kStateAppliedFlag = 4;

    NavigationObstacleComponent() = default;
    ~NavigationObstacleComponent() override = default;
    NavigationObstacleComponent(const NavigationObstacleComponent&) = delete;
    NavigationObstacleComponent& operator=(const NavigationObstacleComponent&) = delete;

    // A new obstacle of the service in the first free slot; null when the service makes none, or
    // when every slot is taken (the new obstacle then goes straight back to the service).
    NavigationObstacle* AddObstacle(const NavObstacleDescription& description);
    // Gives back an obstacle this component holds and frees its slot; any other is left alone.
    void RemoveObstacle(NavigationObstacle* obstacle);
    // Flag 0 to 14 on every held obstacle, in slot order.
    void SetObstacleFlag(uint32_t flag, bool on);

    void OnEntityStateBit(const EntityStateChange& change) override;
    void Shutdown(Entity* entity) override;

    NavigationObstacle* GetSlot(uint32_t slot) const { return slot < kSlotCount ? m_slots[slot] : nullptr; }
    uint32_t GetObstacleCount() const;

private:
    NavigationObstacle* m_slots[kSlotCount] = {};
};
