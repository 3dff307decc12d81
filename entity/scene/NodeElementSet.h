#pragma once
// NodeElementSet: the behaviour attached to a script node: its targets (the placed objects or
// entities the node refers to), condition elements (tests over the targets that scripts and
// encounter phases query and switch between modes) and action elements (small state machines that
// spawn the node's objects in waves or keep them respawning). Built once with its node and cleared
// with it; encounter phases and task nodes reach the actions through Command. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/core/EntityReference.h"
#include "entity/scene/NodeElements.h"

struct NodeTarget {
    EntityReference reference;
    uint8_t options[2] = {};
};

struct NodeConditionDesc {
    int32_t kind = 0;  // 0 value condition, 1 target group
    int32_t payload = 0;
    // The child conditions of a target group (script runtime objects; taken over).
    std::vector<std::unique_ptr<ConditionElement>> children;
};

struct NodeActionDesc {
    int32_t kind = 0;  // 0 wave, 1 respawn
    int32_t index = 0;
    NodeActionRow row{};
    WaveDriver* driver = nullptr;
    SpawnPointProvider* const* providers = nullptr;
    uint32_t providerCount = 0;
    NodeElementListener* listener = nullptr;
};

struct NodeElementSetDesc {
    int32_t owner = 0;
    int32_t value = 0;
    std::vector<uint32_t> ids;
    uint8_t idOptions[2] = {};
    std::vector<NodeConditionDesc> conditions;
    std::vector<NodeActionDesc> actions;
    // The node's entries that the actions spawn.
    std::vector<NodeEntry> entries;
};

class NodeElementSet {
public:
    static constexpr uint32_t kTargetsValid = 1u << 0;
    static constexpr uint32_t kActive = 1u << 1;
    static constexpr uint32_t kAccepting = 1u << 2;

    // False when no target, no condition or no action element could be made.
    bool Build(NodeElementSetDesc& desc);
    void Clear();
    // Clears the counter and sends the command to every action element.
    void Command(int32_t command);
    // The number of targets while they are valid, else 0.
    uint32_t GetTargetCount() const { return (flags & kTargetsValid) != 0 ? uint32_t(targets.size()) : 0u; }

    uint32_t flags = 0;
    int32_t owner = 0;
    int32_t value = 0;
    uint64_t counter = 0;
    std::vector<NodeTarget> targets;
    std::vector<std::unique_ptr<ConditionElement>> conditions;
    std::vector<std::unique_ptr<ActionElement>> actions;
    // The last codes given by Command, oldest first (what the tree passes sent).
    std::vector<int32_t> commandLog;
};

// A tree visitor that collects the ids it is given: at most 64; false (stop) once 64 are held.
class IdCollector {
public:
    static constexpr uint32_t kCapacity = 64;
    bool Visit(uint32_t id)
    {
        if (ids.size() >= kCapacity) {
            return false;
        }
        ids.push_back(id);
        return true;
    }
    std::vector<uint32_t> ids;
};
