#pragma once
// EntityLinkComponent (type 23): the links of an entity to other objects, kept in an ordered
// map by key. Each entry has a pending byte (a marked entry is not followed by the time-scale
// walks), a target object whose flag bit 0 marks it live, and the linked entity's id when the
// target is an entity. Made with an empty map; destroying it empties the map. Main thread.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "entity/core/Component.h"
#include "entity/core/EntityId.h"
#include "entity/core/EntityLinkListener.h"

struct EntityLinkEntry {
    uint8_t pending = 0;
    void* target = nullptr;
    EntityId entity = kNoEntity;
};

class EntityLinkComponent final : public TypedComponent<EntityLinkComponent> {
public:
    EntityLinkComponent() = default;
    ~EntityLinkComponent() override { links.clear(); }

    std::map<uint32_t, EntityLinkEntry> links;
    uint32_t linkCount = 0;
    // Listeners in the order they were added; removing one moves the later ones down.
    std::vector<EntityLinkListener*> listeners;
    void AddListener(EntityLinkListener* listener) { listeners.push_back(listener); }
    void RemoveListener(EntityLinkListener* listener)
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
};
