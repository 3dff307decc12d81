#pragma once
// More walks over a script node tree (see ScriptNodeWalks.h for the walk itself): questions about
// the tree's parts, element sets and instances, and the actions that take or clear them. Each
// one is a depth-first walk with its visitor compiled in; those that search stop at the first
// answer. Main thread only.
#include <cstdint>
#include <vector>

#include "entity/core/EntityReference.h"
#include "entity/scene/ScriptNodeWalks.h"
#include "platform/scene/WorldPosition.h"

class ScriptInstanceTable;

// The layout id of the first reference entry whose part is still placed; 0 when none is.
uint32_t FirstLivePartId(ScriptNode& root);

// Takes a placed-object handle for every listed object whose kind bit is set in `kindMask`; a
// kind-3 object also needs a part of record kind 2004 or 2017 whose sub-kind is not 17 and has its
// bit set in `subKindMask`. The handles go to `handles` (the caller releases them).
void AcquireMarkedObjects(ScriptNode& root, uint32_t kindMask, uint32_t subKindMask, std::vector<uint64_t>* handles);

// What a node's handler entries are given to: a non-zero answer stops the walk.
class NodeEntryHandler {
public:
    virtual ~NodeEntryHandler() = default;
    virtual int32_t Handle(void* argument, const NodeHandlerEntry& entry, uint64_t* counter) = 0;
};
// Calls the handler of each entry's kind (null or out of range: skipped) with the argument; false
// when a handler stopped the walk. `counter` counts the entries handled.
bool RunEntryHandlers(ScriptNode& root, NodeEntryHandler* const* handlers, uint32_t handlerCount, void* argument,
                      uint64_t* counter);

// True when an accepting element set of the tree has an action element that accepts the value.
bool AnyActionAccepts(ScriptNode& root, int32_t value);

// Resets and destroys every action and condition element of the tree, empties the target lists
// and clears the sets' flags.
void ClearActionLists(ScriptNode& root);

// For every step node: its flag (the node's own override when it has one and the flag is set) is
// sent down its subtree as state code 10 (set) or 11 (clear).
bool PropagateFlagState(ScriptNode& root, bool flag);

// Appends every target of the tree to the table as the key {id, kind 1}.
void RegisterReferences(ScriptNode& root, std::vector<EntityReference>* table);

// The instance counts of the tree's targets: those with an instance whose state flags are
// non-zero, those whose instance is not finished, and whether an action element of a set with
// targets reports finished.
struct InstanceCounts {
    uint32_t withFlags = 0;
    uint32_t unfinished = 0;
    bool anyActionFinished = false;
};
InstanceCounts CountInstances(ScriptNode& root, const ScriptInstanceTable& instances);

// True when `check` holds for every target of the tree; stops at the first failure.
using TargetCheck = TargetVisit;
bool CheckAllReferences(ScriptNode& root, TargetCheck check, void* context);
template <class Check>
bool CheckAllReferences(ScriptNode& root, Check&& check)
{
    return ForEachTargetReference(root, check);
}
// True when every target's instance is finished.
bool AllReferencesFinished(ScriptNode& root, const ScriptInstanceTable& instances);

// Asks for each layout id of the tree in turn to be loaded and takes a handle of it: the first
// handle obtained is returned (its load request kept); the others' requests are withdrawn. 0
// when none was obtained.
uint64_t AcquireFirstLayout(ScriptNode& root);

// Gives every reference of the timed list (0..3) of every node to `visit` (void(const
// EntityReference&, uint32_t list)).
template <class Visit>
void VisitTimedLists(ScriptNode& root, uint32_t list, Visit&& visit)
{
    if (list >= ScriptNode::kTimedListCount) {
        return;
    }
    WalkSubtree(root, [&](ScriptNode& node) {
        for (const EntityReference& reference : node.timedLists[list]) {
            visit(reference, list);
        }
        return true;
    });
}

// The positions of the tree's targets (at most 64): an entity's position, or for a placed object
// that spawned nothing its stored position. Targets without a position, and those `accept`
// (null: all) rejects, are skipped.
using ReferenceFilter = bool (*)(const EntityReference& reference);
void CollectReferencePositions(ScriptNode& root, ReferenceFilter accept, std::vector<WorldPosition>* positions);
