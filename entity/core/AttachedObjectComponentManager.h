#pragma once
// AttachedObjectComponentManager: the manager of component type 7. Its live list holds only the
// components that have something to place (or whose entity has flag 0x8); PlaceAll runs the
// placement of that list on the game's job workers once a frame (AttachedObjectUpdateCall), and
// PlaceTracked places the query bodies of the components that moving placed objects track, on
// the calling thread; both are the frame steps of the type, registered while the manager is
// initialised. Its activation hook builds the entity's volumes from its body-shape
// resources. One per entity manager, reached through g_attachedObjectComponentManager while it is
// initialised. Main thread, except the posted placement.
#include <cstdint>
#include <vector>

#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "game/jobs/PostedCall.h"

class AttachedObjectComponentManager final : public PooledComponentManager<AttachedObjectComponent> {
public:
    explicit AttachedObjectComponentManager(const ComponentTypeInfo& info) : PooledComponentManager(info) {}
    ~AttachedObjectComponentManager() override;

    bool Initialize() override;
    void Release() override;

    // The type is required for origin kinds 1 to 4 and for the origin id 7.
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // Builds the volumes; a component with nothing attached (and no entity flag 0x8) leaves the
    // live list.
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;

    // Tracking by moving placed objects: on appends once, off removes every occurrence.
    void Track(AttachedObjectComponent* component, bool on);
    bool IsTracked(const AttachedObjectComponent* component) const;
    const std::vector<AttachedObjectComponent*>& GetTracked() const { return m_tracked; }

    // Frame callbacks.
    void PlaceAll();
    void PlaceTracked();

    // Puts a component back into the live list (nothing when it is listed).
    void Relist(AttachedObjectComponent* component);
    void Unlist(AttachedObjectComponent* component);

private:
    void UnregisterFrameSteps();

    std::vector<AttachedObjectComponent*> m_tracked;
    bool m_stepsRegistered = false;
};

// The posted placement: per component, unless its entity is suspended, Update and then the query
// bodies' placement without resubmission.
class AttachedObjectUpdateCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override;
};

extern AttachedObjectComponentManager* g_attachedObjectComponentManager;
