#pragma once
// EntityLinkComponent (type 23): the links of an entity to other objects, kept in an ordered
// map by key. Each entry has a pending byte (a marked entry is not followed by the time-scale
// walks), a target object whose flag bit 0 marks it live, the linked entity's id when the
// target is an entity, and a loose byte. LinkChild links a child entity under its id: unless
// loose, the child's fade, attached-object and model components are listed under the parent's
// and the child takes the parent's time-scale factors; UnlinkChild and Shutdown undo that.
// Made with an empty map; destroying it empties the map. Main thread.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/EntityId.h"
#include "entity/core/EntityLinkListener.h"
#include "platform/core/Vector3.h"

struct EntityLinkEntry {
    uint8_t pending = 0;
    void* target = nullptr;
    EntityId entity = kNoEntity;
    uint8_t loose = 0;  // linked without joining the child's components to the parent's
};

// How a child follows its parent once linked.
struct LinkOptions {
    Vector3 offsetPosition;
    Vector3 offsetRotation;  // Euler angles, radians
    uint8_t followPosition = 1;
    uint8_t followRotation = 1;
    uint8_t loose = 0;
    uint8_t physicsDriven = 0;
    uint8_t groundProbe = 0;
};

class EntityLinkComponent final : public TypedComponent<EntityLinkComponent> {
public:
    EntityLinkComponent() = default;
    ~EntityLinkComponent() override { links.clear(); }

    // Links the entity `child` under its id (a link it had here is undone first). False for no
    // entity, this component's own entity, or a child the entity manager does not know.
    bool LinkChild(EntityId child, uint32_t locatorId, const LinkOptions& options);
    // Undoes the link of `child` and erases it; false when it is not linked.
    bool UnlinkChild(EntityId child, bool place);
    // Every link is undone and erased.
    void Shutdown(Entity* entity) override;

    std::map<uint32_t, EntityLinkEntry> links;
    uint32_t linkCount = 0;
    // Listeners in the order they were added; removing one moves the later ones down.
    std::vector<EntityLinkListener*> listeners;
    void AddListener(EntityLinkListener* listener) { listeners.push_back(listener); }
    void RemoveListener(EntityLinkListener* listener)
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }

private:
    void DetachChild(EntityId child, const EntityLinkEntry& entry);
};
