#pragma once
// ObjectInstanceTable: the script flow's instances of placed objects, keyed by layout id: each
// instance has a hold mark, the on/off state of its switch operations 1, 3 and 4, its state bits
// and the flags its model part reports. Owned by the script system; main thread only.
#include <cstdint>
#include <map>

#include "platform/scene/WorldPosition.h"

struct ObjectInstance {
    bool held = false;
    bool operations[5] = {};
    uint32_t stateBits = 0;
    uint32_t modelFlags = 0;
    // The script that placed the instance (kind 8: a spawn script with placed points).
    int32_t scriptKind = 0;
    int32_t scriptId = 0;
    // The position the instance answers for itself, when it has one.
    bool hasPosition = false;
    WorldPosition position;
};

class ObjectInstanceTable {
public:
    ObjectInstance* Find(uint32_t layoutId)
    {
        auto it = m_instances.find(layoutId);
        return it != m_instances.end() ? &it->second : nullptr;
    }
    ObjectInstance& FindOrCreate(uint32_t layoutId) { return m_instances[layoutId]; }
    // Switches operation 1, 3 or 4 of the instance (created when absent).
    void Operate(uint32_t layoutId, uint32_t operation, bool on)
    {
        if (operation < 5) {
            m_instances[layoutId].operations[operation] = on;
        }
    }
    uint32_t GetCount() const { return uint32_t(m_instances.size()); }

private:
    std::map<uint32_t, ObjectInstance> m_instances;
};
