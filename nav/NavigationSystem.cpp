#include "nav/NavigationSystem.h"

#include <algorithm>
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
    g_navigationSystem = nullptr;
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
