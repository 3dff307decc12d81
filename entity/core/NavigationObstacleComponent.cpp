#include "entity/core/NavigationObstacleComponent.h"

#include "entity/core/Entity.h"
#include "nav/NavigationSystem.h"

NavigationObstacle* NavigationObstacleComponent::AddObstacle(const NavObstacleDescription& description)
{
    if (g_navigationSystem == nullptr) {
        return nullptr;
    }
    NavigationObstacle* obstacle = g_navigationSystem->CreateObstacle(description);
    if (obstacle == nullptr) {
        return nullptr;
    }
    for (NavigationObstacle*& slot : m_slots) {
        if (slot == nullptr) {
            slot = obstacle;
            return obstacle;
        }
    }
    g_navigationSystem->RemoveObstacle(obstacle);
    return nullptr;
}

void NavigationObstacleComponent::RemoveObstacle(NavigationObstacle* obstacle)
{
    if (obstacle == nullptr) {
        return;
    }
    for (NavigationObstacle*& slot : m_slots) {
        if (slot == obstacle) {
            if (g_navigationSystem != nullptr) {
                g_navigationSystem->RemoveObstacle(obstacle);
            }
            slot = nullptr;
            return;
        }
    }
}

void NavigationObstacleComponent::SetObstacleFlag(uint32_t flag, bool on)
{
    for (NavigationObstacle* slot : m_slots) {
        if (slot != nullptr) {
            slot->SetFlag(flag, on);
        }
    }
}

void NavigationObstacleComponent::OnEntityStateBit(const EntityStateChange&)
{
    // Every change the entity reports applies; what counts is the whole state word afterwards.
    const Entity* entity = GetEntity();
    const bool active = entity != nullptr && entity->GetStateBits() == 0;
    SetObstacleFlag(kStateAppliedFlag, active);
    SetObstacleFlag(kActiveFlag, active);
}

void NavigationObstacleComponent::Shutdown(Entity*)
{
    for (NavigationObstacle*& slot : m_slots) {
        if (slot != nullptr && g_navigationSystem != nullptr) {
            g_navigationSystem->RemoveObstacle(slot);
        }
        slot = nullptr;
    }
}

uint32_t NavigationObstacleComponent::GetObstacleCount() const
{
    uint32_t count = 0;
    for (const NavigationObstacle* slot : m_slots) {
        count += slot != nullptr ? 1u : 0u;
    }
    return count;
}
