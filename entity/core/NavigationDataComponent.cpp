#include "entity/core/NavigationDataComponent.h"

#include <limits>

#include "entity/core/Entity.h"
#include "nav/NavigationSystem.h"
#include "world/WorldSectorGrid.h"

namespace {

// Gives the slot's instance back to the service and places `resource` in its stead.
void ReplaceNavigationData(NavigationDataInstance*& slot, Resource* resource, const WorldPosition& anchor,
                           const WorldPosition& placement, const Vector3& extent)
{
    if (slot != nullptr) {
        g_navigationSystem->RemoveNavigationData(slot);
        slot = nullptr;
    }
    slot = g_navigationSystem->AddNavigationData(resource, anchor, placement, extent);
}

}  // namespace

void NavigationDataComponent::AddNavigationData(Resource* primary, Resource* secondary, const WorldPosition& placement,
                                                const Vector3& extent)
{
    if (g_navigationSystem == nullptr) {
        return;
    }
    WorldPosition anchor;
    if (g_worldSectorGrid != nullptr) {
        const Entity* entity = GetEntity();
        g_worldSectorGrid->MakeWorldPosition(&anchor, entity != nullptr ? entity->GetWorldIndex() : 0, 0.0, 0.0, 0.0);
    }
    if (primary != nullptr) {
        ReplaceNavigationData(m_primary, primary, anchor, placement, extent);
    }
    if (secondary != nullptr) {
        const float unbounded = std::numeric_limits<float>::max();
        ReplaceNavigationData(m_secondary, secondary, anchor, placement, Vector3{unbounded, unbounded, unbounded});
    }
}

void NavigationDataComponent::Shutdown(Entity*)
{
    for (NavigationDataInstance** slot : {&m_primary, &m_secondary}) {
        if (*slot != nullptr && g_navigationSystem != nullptr) {
            g_navigationSystem->RemoveNavigationData(*slot);
        }
        *slot = nullptr;
    }
}
