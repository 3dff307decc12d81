#pragma once
// AttachedObjectSystem: objects that follow an entity locator. One instance, created by the world-
// system builder and reached through g_attachedObjectSystem from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"

class DeltaTimer;

// One link that keeps an entity at an object or locator; the system's owners fill in its work.
class EntityLink {
public:
    // Flag bit 0x10: the linked entity is placed at phase 261.
    static constexpr uint32_t kFlagPlaceEarly = 0x10;

    virtual ~EntityLink() = default;
    virtual void FrameUpdate(DeltaTimer& timer) = 0;
    // Puts the linked entity where the link says.
    virtual void Place(bool immediate) = 0;

    uint32_t flags = 0;
};

class AttachedObjectSystem : public WorldObject<AttachedObjectSystem> {
public:
    AttachedObjectSystem() = default;
    ~AttachedObjectSystem() override;

    // Places the entity of every link flagged kFlagPlaceEarly, in list order.
    void PlaceFlaggedLinks();
    // Every link's frame update, in list order.
    void UpdateLinks(DeltaTimer& timer);

    // Links in list order; owned by whoever added them.
    std::vector<EntityLink*> links;
};

extern AttachedObjectSystem* g_attachedObjectSystem;
