#include "nav/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "data/resource/Resource.h"
#include "platform/core/Result.h"

NavigationSystem* g_navigationSystem = nullptr;

namespace {

// Takes `item` out of `live` and appends it to `removed`; false when it was not listed.
template <class T>
bool UnlistForDestruction(std::vector<T*>& live, std::vector<T*>& removed, T* item)
{
    const auto found = std::find(live.begin(), live.end(), item);
    if (item == nullptr || found == live.end()) {
        return false;
    }
    live.erase(found);
    removed.push_back(item);
    return true;
}

// A new T listed under `lock`; null (0x96020000 reported) when no memory can be had.
template <class T, class... Args>
T* MakeListed(std::mutex& lock, std::vector<T*>& live, Args&&... args)
{
    T* item = new (std::nothrow) T(std::forward<Args>(args)...);
    if (item == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(lock);
    live.push_back(item);
    return item;
}

template <class T>
void DeleteAll(std::vector<T*>& items)
{
    for (T* item : items) {
        delete item;
    }
    items.clear();
}

}  // namespace

NavigationDataInstance::NavigationDataInstance(Resource* resource, const WorldPosition& anchor,
                                               const WorldPosition& placement, const Vector3& extent)
    : m_resource(resource), m_anchor(anchor), m_placement(placement), m_extent(extent)
{
    m_resource->AddRef();
}

NavigationDataInstance::~NavigationDataInstance()
{
    m_resource->Release();
}

NavigationSystem::~NavigationSystem()
{
    DeleteAll(m_data);
    DeleteAll(m_removedData);
    DeleteAll(m_obstacles);
    DeleteAll(m_removedObstacles);
    DeleteAll(m_agents);
    DeleteAll(m_removedAgents);
    DeleteAll(m_links);
    DeleteAll(m_removedLinks);
    if (g_navigationSystem == this) {
        g_navigationSystem = nullptr;
    }
}

NavigationDataInstance* NavigationSystem::AddNavigationData(Resource* resource, const WorldPosition& anchor,
                                                            const WorldPosition& placement, const Vector3& extent)
{
    if (resource == nullptr) {
        return nullptr;
    }
    return MakeListed(m_dataLock, m_data, resource, anchor, placement, extent);
}

void NavigationSystem::RemoveNavigationData(NavigationDataInstance* instance)
{
    std::lock_guard<std::mutex> lock(m_dataLock);
    if (UnlistForDestruction(m_data, m_removedData, instance)) {
        instance->m_removed = true;
    }
}

NavigationObstacle* NavigationSystem::CreateObstacle(const NavObstacleDescription& description)
{
    return MakeListed(m_obstacleLock, m_obstacles, description);
}

void NavigationSystem::RemoveObstacle(NavigationObstacle* obstacle)
{
    std::lock_guard<std::mutex> lock(m_obstacleLock);
    if (UnlistForDestruction(m_obstacles, m_removedObstacles, obstacle)) {
        obstacle->m_removed = true;
    }
}

NavigationAgent* NavigationSystem::CreateAgent(uint32_t entityId, const WorldPosition& position, const Vector3& facing,
                                               const NavAgentParams& settings)
{
    return MakeListed(m_agentLock, m_agents, entityId, position, facing, settings);
}

void NavigationSystem::DestroyAgent(NavigationAgent* agent)
{
    std::lock_guard<std::mutex> lock(m_agentLock);
    UnlistForDestruction(m_agents, m_removedAgents, agent);
}

NavigationLink* NavigationSystem::CreateLink(const WorldPosition points[4], const NavigationLinkParams& params,
                                             uint8_t flag0, uint8_t flag1)
{
    NavigationLink* link = MakeListed(m_linkLock, m_links);
    if (link != nullptr) {
        for (uint32_t i = 0; i < 4; ++i) {
            link->points[i] = points[i];
        }
        link->pointCount = 4;
        link->params = params;
        link->creationFlags = (flag1 != 0 ? 2u : 0u) + (flag0 != 0 ? 1u : 0u);
    }
    return link;
}

NavigationLink* NavigationSystem::CreateTwoPointLink(const WorldPosition& start, const WorldPosition& end,
                                                     const NavigationLinkParams& params, uint8_t flag0, uint8_t flag1)
{
    const WorldPosition points[4] = {start, end, end, end};
    NavigationLink* link = CreateLink(points, params, flag0, flag1);
    if (link != nullptr) {
        link->pointCount = 2;
    }
    return link;
}

void NavigationSystem::RemoveLink(NavigationLink* link)
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    if (UnlistForDestruction(m_links, m_removedLinks, link)) {
        link->handleValid = false;
    }
}

void NavigationSystem::ApplyLinkParams(NavigationLink* link, const NavigationLinkParams& params)
{
    if (link != nullptr && link->handleValid) {
        link->params = params;
    }
}

bool NavigationSystem::FindClosestPoint(const WorldPosition& position, const NavQuerySettings&,
                                        const NavQueryParams& params, NavQueryResult* out) const
{
    const Vector3 at = position.GetAbsolutePosition();
    float best = std::numeric_limits<float>::max();
    bool found = false;
    std::lock_guard<std::mutex> lock(m_dataLock);
    for (const NavigationDataInstance* instance : m_data) {
        const uint32_t areaBit = 1u << (instance->area & 31u);
        if ((params.includedAreas & areaBit) == 0 || (params.excludedAreas & areaBit) != 0) {
            continue;
        }
        const Vector3 centre = instance->GetPlacement().GetAbsolutePosition();
        const Vector3& extent = instance->GetExtent();
        const auto clampAxis = [](float value, float middle, float size) {
            const float half = size >= std::numeric_limits<float>::max() ? size : size * 0.5f;
            return std::clamp(value, middle - half, middle + half);
        };
        const Vector3 point{clampAxis(at.x, centre.x, extent.x), clampAxis(at.y, centre.y, extent.y),
                            clampAxis(at.z, centre.z, extent.z)};
        const Vector3 d{point.x - at.x, point.y - at.y, point.z - at.z};
        const float distance = d.LengthSquared();
        if (distance < best) {
            best = distance;
            found = true;
            out->point = WorldPosition{};
            out->point.local = point;
            out->flags[0] = instance->polygonFlags[0];
            out->flags[1] = instance->polygonFlags[1];
        }
    }
    return found;
}

bool NavigationSystem::CastRay(const WorldPosition&, const WorldPosition&, const NavQuerySettings&,
                               WorldPosition*) const
{
    return false;
}

void NavigationSystem::Update()
{
    std::vector<NavigationAgent*> agents;
    std::vector<NavigationLink*> links;
    {
        std::lock_guard<std::mutex> lock(m_agentLock);
        agents.swap(m_removedAgents);
    }
    {
        std::lock_guard<std::mutex> lock(m_linkLock);
        links.swap(m_removedLinks);
    }
    DeleteAll(agents);
    DeleteAll(links);
    std::vector<NavigationDataInstance*> data;
    std::vector<NavigationObstacle*> obstacles;
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        data.swap(m_removedData);
    }
    {
        std::lock_guard<std::mutex> lock(m_obstacleLock);
        obstacles.swap(m_removedObstacles);
    }
    DeleteAll(data);
    DeleteAll(obstacles);
}

uint32_t NavigationSystem::GetNavigationDataCount() const
{
    std::lock_guard<std::mutex> lock(m_dataLock);
    return static_cast<uint32_t>(m_data.size());
}

uint32_t NavigationSystem::GetObstacleCount() const
{
    std::lock_guard<std::mutex> lock(m_obstacleLock);
    return static_cast<uint32_t>(m_obstacles.size());
}

bool NavigationSystem::HasNavigationData(const NavigationDataInstance* instance) const
{
    std::lock_guard<std::mutex> lock(m_dataLock);
    return instance != nullptr && std::find(m_data.begin(), m_data.end(), instance) != m_data.end();
}

bool NavigationSystem::HasObstacle(const NavigationObstacle* obstacle) const
{
    std::lock_guard<std::mutex> lock(m_obstacleLock);
    return obstacle != nullptr && std::find(m_obstacles.begin(), m_obstacles.end(), obstacle) != m_obstacles.end();
}

uint32_t NavigationSystem::GetAgentCount() const
{
    std::lock_guard<std::mutex> lock(m_agentLock);
    return static_cast<uint32_t>(m_agents.size());
}

uint32_t NavigationSystem::GetLinkCount() const
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    return static_cast<uint32_t>(m_links.size());
}

bool NavigationSystem::HasAgent(const NavigationAgent* agent) const
{
    std::lock_guard<std::mutex> lock(m_agentLock);
    return agent != nullptr && std::find(m_agents.begin(), m_agents.end(), agent) != m_agents.end();
}

bool NavigationSystem::HasLink(const NavigationLink* link) const
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    return link != nullptr && std::find(m_links.begin(), m_links.end(), link) != m_links.end();
}

uint32_t NavigationSystem::GetPendingDestructionCount() const
{
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        count += m_removedData.size();
    }
    std::lock_guard<std::mutex> lock(m_obstacleLock);
    return static_cast<uint32_t>(count + m_removedObstacles.size());
}
