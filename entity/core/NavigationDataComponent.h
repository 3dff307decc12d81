#pragma once
// NavigationDataComponent (component type 18): up to two navigation-data resources an entity
// carries, placed into the navigation service for as long as the entity exists (the primary one
// bounded by the owner's extent, the secondary one unbounded) and given back when it shuts down.
// Filled by the entity's owner (a placed object); main thread.
#include "entity/core/Component.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class NavigationDataInstance;
class Resource;

class NavigationDataComponent final : public TypedComponent<NavigationDataComponent> {
public:
    NavigationDataComponent() = default;
    ~NavigationDataComponent() override = default;
    NavigationDataComponent(const NavigationDataComponent&) = delete;
    NavigationDataComponent& operator=(const NavigationDataComponent&) = delete;

    // Places each given resource (null: that slot is left as it is) at `placement`, anchored at
    // the world origin of the entity's world. An instance a slot already held is given back to
    // the service first; a slot whose placement fails becomes null.
    void AddNavigationData(Resource* primary, Resource* secondary, const WorldPosition& placement, const Vector3& extent);
    void Shutdown(Entity* entity) override;

    NavigationDataInstance* GetPrimary() const { return m_primary; }
    NavigationDataInstance* GetSecondary() const { return m_secondary; }

private:
    NavigationDataInstance* m_primary = nullptr;
    NavigationDataInstance* m_secondary = nullptr;
};
