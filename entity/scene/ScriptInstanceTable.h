#pragma once
// ScriptInstanceTable: the script runtime's instances of the objects that script nodes refer to,
// keyed by entity reference: whether an instance is active and the flags of its state record. A
// reference counts as finished while its instance is active with state flags 0x2 and 0x100 both
// set. Owned by the script runtime; main thread only.
#include <cstdint>
#include <tuple>

#include "entity/core/EntityReference.h"
#include "entity/scene/TreeMap.h"
#include "game/world/WorldObject.h"

class ScriptInstanceTable {
public:
    // The instances' nodes come from `allocator` (by default the world objects' allocator).
    explicit ScriptInstanceTable(AllocatorRef* allocator = GetWorldObjectAllocator()) : m_instances(allocator) {}
    static constexpr uint32_t kFinishedFlags = 0x2 | 0x100;

    void SetInstance(const EntityReference& reference, bool active, uint32_t stateFlags);
    void RemoveInstance(const EntityReference& reference);
    bool IsReferenceFinished(const EntityReference& reference) const;
    // True when the reference has an instance (active or not), with its state flags.
    bool FindInstance(const EntityReference& reference, uint32_t* stateFlags) const;

private:
    struct Instance {
        bool active = false;
        uint32_t stateFlags = 0;
    };
    using Key = std::tuple<int32_t, int32_t, uint64_t>;
    static Key KeyOf(const EntityReference& reference) { return {reference.kind, reference.id, reference.handle}; }

    TreeMap<Key, Instance> m_instances;
};
