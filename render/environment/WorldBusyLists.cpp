#include "render/environment/WorldBusyLists.h"

#include "render/environment/WorldBusyObject.h"

#include <mutex>

bool WorldBusyLists::Register(uint32_t worldId, uint8_t kind, WorldBusyObject* object)
{
    if (object == nullptr || worldId >= kWorlds)
        return false;
    object->m_worldId = static_cast<uint8_t>(worldId);
    object->m_kind = kind;
    WorldList& list = m_lists[worldId];
    std::lock_guard<host::CriticalSection> guard(list.lock);
    list.objects.push_back(object);
    return true;
}

void WorldBusyLists::Unregister(WorldBusyObject* object)
{
    if (object == nullptr || object->m_worldId >= kWorlds)
        return;
    WorldList& list = m_lists[object->m_worldId];
    std::lock_guard<host::CriticalSection> guard(list.lock);
    for (size_t i = 0; i < list.objects.size(); ++i) {
        if (list.objects[i] == object) {
            list.objects[i] = list.objects.back();
            list.objects.pop_back();
            return;
        }
    }
}

void WorldBusyLists::RebuildMasks()
{
    for (WorldList& list : m_lists) {
        std::lock_guard<host::CriticalSection> guard(list.lock);
        uint32_t mask = 0;
        for (const WorldBusyObject* object : list.objects)
            if (object->IsBusy() && object->GetBusyKind() < 32)
                mask |= 1u << object->GetBusyKind();
        list.busyMask = mask;
    }
}

bool RegisterWorldBusyObject(WorldBusyLists& lists, uint32_t worldId, uint8_t kind, WorldBusyObject* object)
{
    return lists.Register(worldId, kind, object);
}

void UnregisterWorldBusyObject(WorldBusyLists& lists, WorldBusyObject* object)
{
    lists.Unregister(object);
}
