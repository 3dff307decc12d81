#pragma once
// NavigationSystem: the navigation service. One instance, created by the world-system builder and
// reached through g_navigationSystem from then until the builder's destroy pass. It keeps the
// navigation-data instances, the dynamic obstacles, the agents and the links that entities put
// into the navigation world: each list is guarded by its own lock, so owners on any thread may
// add and remove; a removed item leaves its live list at once and is destroyed by the service's
// Update (main thread), so that a worker still reading it this frame reads valid memory. It also
// answers the closest-navigable-point query over the placed navigation data and keeps the
// values the agents read (ready flag, distance scale, stuck settings, steering hook).
#include <cstdint>
#include <mutex>
#include <vector>

#include "game/world/WorldObject.h"
#include "nav/NavigationAgent.h"
#include "nav/NavigationDataInstance.h"
#include "nav/NavigationLink.h"
#include "nav/NavigationObstacle.h"

class SceneNode;

// What a closest-navigable-point query includes: areas of the included mask that are not in
// the excluded mask (default: every area, none excluded).
struct NavQueryParams {
    uint32_t includedAreas = 0xFFFFFFFFu;
    uint32_t excludedAreas = 0;
};

// The agent's query settings (its layer and clearance); the service keeps their meaning.
struct NavQuerySettings {
    uint32_t layer = 0;
    float clearance = 0.0f;
};

// The point a closest-navigable-point query found and the two flag words of its polygon.
struct NavQueryResult {
    WorldPosition point;
    uint32_t flags[2] = {};
};

// The world origin of the navigation space (the game's adapter over the library keeps it): a
// sector node and a local point; the node is null while the navigation world is not running.
struct NavigationInterface {
    SceneNode* originNode = nullptr;
    Vector3 originPoint;
    void GetOrigin(SceneNode** node, Vector3* point) const
    {
        *node = originNode;
        *point = originPoint;
    }
    bool HasOrigin() const { return originNode != nullptr; }
};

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

    // A new agent of the entity, listed; null when no memory can be had (0x96020000 reported).
    NavigationAgent* CreateAgent(uint32_t entityId, const WorldPosition& position, const Vector3& facing,
                                 const NavAgentParams& settings);
    // Unlists the agent and queues it for destruction; one that is not listed is left alone.
    void DestroyAgent(NavigationAgent* agent);

    // A strip link over four points, listed, with flags (second byte non-zero) x 2 + (first byte
    // non-zero); null when no memory can be had (0x96020000 reported).
    NavigationLink* CreateLink(const WorldPosition points[4], const NavigationLinkParams& params, uint8_t flag0,
                               uint8_t flag1);
    // The same for a link between two points.
    NavigationLink* CreateTwoPointLink(const WorldPosition& start, const WorldPosition& end,
                                       const NavigationLinkParams& params, uint8_t flag0, uint8_t flag1);
    // Unlists the link and queues it for destruction; one that is not listed is left alone.
    void RemoveLink(NavigationLink* link);
    // Gives a link with a valid handle the parameter set.
    void ApplyLinkParams(NavigationLink* link, const NavigationLinkParams& params);

    // The nearest point of the placed navigation data (each instance a box of its extent about
    // its placement, of area 0 unless set) in the areas the parameters allow; false when none.
    bool FindClosestPoint(const WorldPosition& position, const NavQuerySettings& settings,
                          const NavQueryParams& params, NavQueryResult* out) const;
    // A ray from `from` to `to` against the navigation mesh; the service holds no mesh
    // geometry, so it never hits.
    bool CastRay(const WorldPosition& from, const WorldPosition& to, const NavQuerySettings& settings,
                 WorldPosition* hit) const;

    // The distance tolerance of the agents' path tests (0.3 without a settings row).
    float GetDistanceTolerance() const { return distanceTolerance; }
    // The steering hook: true when it takes the horizontal motion (then the mover is steered).
    using SteeringHook = bool (*)(const Vector3& motion);

    // Destroys what was removed since the last update.
    void Update();

    uint32_t GetNavigationDataCount() const;
    uint32_t GetObstacleCount() const;
    uint32_t GetAgentCount() const;
    uint32_t GetLinkCount() const;
    bool HasAgent(const NavigationAgent* agent) const;
    bool HasLink(const NavigationLink* link) const;
    bool HasNavigationData(const NavigationDataInstance* instance) const;
    bool HasObstacle(const NavigationObstacle* obstacle) const;
    // Removed items waiting for the update.
    uint32_t GetPendingDestructionCount() const;

    // Values the agents read.
    bool ready = true;
    bool frameMarker = false;
    float distanceScale = 1.0f;
    float stuckValue = 1.0f;
    bool stuckSwitch = true;
    float distanceTolerance = 0.3f;
    SteeringHook steeringHook = nullptr;
    NavigationInterface navigationInterface;

private:
    mutable std::mutex m_dataLock;
    std::vector<NavigationDataInstance*> m_data;
    std::vector<NavigationDataInstance*> m_removedData;
    mutable std::mutex m_obstacleLock;
    std::vector<NavigationObstacle*> m_obstacles;
    std::vector<NavigationObstacle*> m_removedObstacles;
    mutable std::mutex m_agentLock;
    std::vector<NavigationAgent*> m_agents;
    std::vector<NavigationAgent*> m_removedAgents;
    mutable std::mutex m_linkLock;
    std::vector<NavigationLink*> m_links;
    std::vector<NavigationLink*> m_removedLinks;
};

extern NavigationSystem* g_navigationSystem;
