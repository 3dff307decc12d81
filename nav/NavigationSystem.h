#pragma once
// NavigationSystem: the navigation service. One instance, created by the world-system builder and
// reached through g_navigationSystem from then until the builder's destroy pass. It keeps the
// navigation-data instances and the dynamic obstacles that entities put into the navigation
// world: each list is guarded by its own lock, so owners on any thread may add and remove; a
// removed item leaves its live list at once and is destroyed by the service's Update (main
// thread), so that a worker still reading it this frame reads valid memory.
#include <cstdint>
#include <mutex>
#include <vector>

#include "game/world/WorldObject.h"
#include "nav/NavigationDataInstance.h"
#include "nav/NavigationObstacle.h"

class Resource;

class NavigationSystem : public WorldObject<NavigationSystem> {
public:
    NavigationSystem() = default;
    ~NavigationSystem() override;

    // A new instance of the resource (which it keeps a reference to), listed; null without a
    // resource, or when no memory can be had (0x96020000 reported).
    NavigationDataInstance* AddNavigationData(Resource* resource, const WorldPosition& anchor,
                                              const WorldPosition& placement, const Vector3& extent);
    // Unlists the instance, marks it removed and queues it for destruction; an instance that is
    // not listed (null, or removed already) is left alone.
    void RemoveNavigationData(NavigationDataInstance* instance);

    // A new obstacle, listed; null when no memory can be had (0x96020000 reported).
    NavigationObstacle* CreateObstacle(const NavObstacleDescription& description);
    // Unlists the obstacle and queues it for destruction; one that is not listed is left alone.
    void RemoveObstacle(NavigationObstacle* obstacle);

    // Destroys what was removed since the last update.
    void Update();

    uint32_t GetNavigationDataCount() const;
    uint32_t GetObstacleCount() const;
    bool HasNavigationData(const NavigationDataInstance* instance) const;
    bool HasObstacle(const NavigationObstacle* obstacle) const;
    // Removed items waiting for the update.
    uint32_t GetPendingDestructionCount() const;

private:
    mutable std::mutex m_dataLock;
    std::vector<NavigationDataInstance*> m_data;
    std::vector<NavigationDataInstance*> m_removedData;
    mutable std::mutex m_obstacleLock;
    std::vector<NavigationObstacle*> m_obstacles;
    std::vector<NavigationObstacle*> m_removedObstacles;
};

extern NavigationSystem* g_navigationSystem;
