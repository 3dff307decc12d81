#pragma once
// WorldBusyObject: an object a render world waits for while it is busy (vegetation instance
// slots and workers, generators, streamers). RegisterWorldBusyObject stores the world id and the
// kind in the object's first two bytes and files it in its world's list.
#include <cstdint>

class WorldBusyObject {
public:
    virtual ~WorldBusyObject() = default;
    virtual bool IsBusy() const = 0;

    uint8_t GetWorldId() const { return m_worldId; }
    uint8_t GetBusyKind() const { return m_kind; }

private:
    friend class WorldBusyLists;
    uint8_t m_worldId = 0xFF;
    uint8_t m_kind = 0;
};
