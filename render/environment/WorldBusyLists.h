#pragma once
// WorldBusyLists: per render world (0 to 3) the objects that report whether they are still busy,
// and the mask of those that are (bit = the object's kind byte), rebuilt once a frame by the
// renderer's update. Registration and removal from any thread under the world's lock; owned by
// the Renderer.
#include <cstdint>
#include <vector>

#include "host/sync/CriticalSection.h"

class WorldBusyObject;

class WorldBusyLists {
public:
    static constexpr uint32_t kWorlds = 4;

    // Stores (world id, kind) in the object and appends it to that world's list; false for a world
    // id past 3 or a null object.
    bool Register(uint32_t worldId, uint8_t kind, WorldBusyObject* object);
    // Takes the object out of its world's list (the last entry moves into its place); an object
    // not in the list changes nothing.
    void Unregister(WorldBusyObject* object);
    // Rebuilds each world's busy mask under its lock.
    void RebuildMasks();
    uint32_t GetBusyMask(uint32_t worldId) const { return worldId < kWorlds ? m_lists[worldId].busyMask : 0; }
    uint32_t Count(uint32_t worldId) const
    {
        return worldId < kWorlds ? static_cast<uint32_t>(m_lists[worldId].objects.size()) : 0;
    }

private:
    struct WorldList {
        host::CriticalSection lock;
        std::vector<WorldBusyObject*> objects;
        uint32_t busyMask = 0;
    };
    WorldList m_lists[kWorlds];
};

// The free forms other code calls.
bool RegisterWorldBusyObject(WorldBusyLists& lists, uint32_t worldId, uint8_t kind, WorldBusyObject* object);
void UnregisterWorldBusyObject(WorldBusyLists& lists, WorldBusyObject* object);
