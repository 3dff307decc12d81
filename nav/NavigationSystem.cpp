#include "nav/NavigationSystem.h"

#include <algorithm>
#include <new>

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
    g_navigationSystem = nullptr;
}

NavigationDataInstance* NavigationSystem::AddNavigationData(Resource* resource, const WorldPosition& anchor,
                                                            const WorldPosition& placement, const Vector3& extent)
{
    if (resource == nullptr) {
        return nullptr;
    }
    auto* instance = new (std::nothrow) NavigationDataInstance(resource, anchor, placement, extent);
    if (instance == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_dataLock);
    m_data.push_back(instance);
    return instance;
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
    auto* obstacle = new (std::nothrow) NavigationObstacle(description);
    if (obstacle == nullptr) {
        ReportResult("", nullptr, kResultSystemObjectExists, kLevelError);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_obstacleLock);
    m_obstacles.push_back(obstacle);
    return obstacle;
}

void NavigationSystem::RemoveObstacle(NavigationObstacle* obstacle)
{
    std::lock_guard<std::mutex> lock(m_obstacleLock);
    if (UnlistForDestruction(m_obstacles, m_removedObstacles, obstacle)) {
        obstacle->m_removed = true;
    }
}

void NavigationSystem::Update()
{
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
