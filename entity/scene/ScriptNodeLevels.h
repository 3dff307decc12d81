#pragma once
// Activity levels of a script's node tree and the helpers around it. As the player approaches and
// an encounter starts, a script moves its tree through levels 0..3: NodeLevelControl holds the
// tree's placed objects, takes its objects and tells the element sets to start and stop;
// ReferenceLevelControl holds the layout ids and messages the referenced objects. Beside them: the
// target set a node builds from its description, the bounding circle of a script's parts, the
// condition records built from a script's settings and the object request list of the root.
// Main thread only.
#include <cstdint>
#include <vector>

#include "entity/core/EntityReference.h"
#include "entity/scene/NodeElementSet.h"
#include "platform/scene/WorldPosition.h"

class DeltaTimer;
class NodeBuildQuery;
class ScriptNode;
struct PlacedObjectPart;

class NodeLevelControl {
public:
    void SetLevel(int32_t level);
    void SetObjectsTaken(bool on);
    void RunPendingActions(DeltaTimer& timer);
    // Releases every condition record's request list, then every node's object request list.
    void ReleaseControllerRequests();

    ScriptNode* owner = nullptr;  // the script's root node
    bool holdObjects = false;
    uint32_t kindMask = 0;
    std::vector<uint64_t> takenHandles;
    int32_t level = 0;
    bool done = false;
};

class ReferenceLevelControl {
public:
    static constexpr uint32_t kMessageNear = 4289;
    static constexpr uint32_t kMessageFar = 4224;
    static constexpr uint32_t kMessageActivate = 2080;
    static constexpr uint32_t kMessageDeactivate = 2048;

    void SetLevel(int32_t level, bool activate);

    ScriptNode* owner = nullptr;
    int32_t level = 0;
};

// What a node's target set is built from.
struct NodeTargetDesc {
    int32_t kind = 0;
    int32_t nodeId = 0;
    NodeElementSetDesc* set = nullptr;
};

// Builds the node's element set; on success marks it valid and active. For target kinds 2 and 3
// the ids of the node with the description's id are collected first (into `collectedIds`).
bool BuildTargetSet(ScriptNode& root, ScriptNode& node, const NodeTargetDesc& desc, int32_t data,
                    std::vector<int32_t>* collectedIds = nullptr);
// Sends one message per reference of the node with the script's two ids, phase and kind values.
void Announce(ScriptNode& node);

// The centre and radius of a script's own part and every part its tree refers to.
void ComputeScriptBounds(ScriptNode& root, const WorldPosition& scriptPosition, WorldPosition* centre, float* radius);
// The smallest circle (horizontal) holding both circles along the line through their centres.
void MergeBounds(const WorldPosition& first, float r1, const WorldPosition& second, float r2, WorldPosition* centre,
                 float* radius);

// One entry of a script's condition settings.
struct ConditionSettingsEntry {
    struct SubEntry {
        int32_t type = 0;  // 1 id and flag byte, 2 id and code
        uint32_t id = 0;
        int32_t flagOrCode = 0;
    };
    static constexpr uint32_t kMaxSubEntries = 64;
    int32_t kind = 0;  // 2, 3 and 5 make records
    uint32_t id = 0;
    std::vector<uint32_t> items;
    std::vector<SubEntry> subEntries;
};

// Appends a condition record to the root for every entry of kind 2, 3 or 5 (at most 8 records).
void BuildConditionRecords(ScriptNode& root, const NodeBuildQuery& query, const std::vector<ConditionSettingsEntry>& entries);
// Gives the root a new object request list filled from the group's gates and spawn parts.
void RefreshObjectRequests(ScriptNode& root, uint32_t groupId);
