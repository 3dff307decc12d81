#pragma once
// The walks over a script node tree: one depth-first walk (a node's payload first, then each
// child in list order) instantiated once per question or action, with its visitor compiled in.
// A visitor that answers false stops the walk, and the walk then answers false. Main thread only.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "entity/core/EntityReference.h"
#include "entity/scene/ScriptNode.h"
#include "platform/core/Vector3.h"

class DeltaTimer;
class ReferenceCheck;

// Runs `visit` (bool(ScriptNode&)) on the node, then on each child's subtree; false as soon as a
// visit answers false.
template <class Visit>
bool WalkSubtree(ScriptNode& node, Visit&& visit)
{
    if (!visit(node)) {
        return false;
    }
    for (ScriptNode* child : node.children) {
        if (child != nullptr && !WalkSubtree(*child, visit)) {
            return false;
        }
    }
    return true;
}

// Gives each target reference of the tree's element sets (of the sets whose targets are valid) to
// `visit` until it answers false; false when it stopped.
using TargetVisit = bool (*)(void* context, const EntityReference& reference);
bool ForEachTargetReference(ScriptNode& root, TargetVisit visit, void* context);
template <class Visit>
bool ForEachTargetReference(ScriptNode& root, Visit&& visit)
{
    using VisitType = std::remove_reference_t<Visit>;
    return ForEachTargetReference(
        root, [](void* context, const EntityReference& reference) { return (*static_cast<VisitType*>(context))(reference); },
        &visit);
}

// The node with the key; with an occurrence (>= 0), the occurrence-th kind-3 node whose first
// three ids match. Null when there is none.
ScriptNode* FindNodeByKey(ScriptNode& root, const ScriptNodeKey& key, int32_t occurrence);
ScriptNode* FindNodeById(ScriptNode& root, int32_t nodeId);

// Placed objects of the tree: hold (mark held, hold count + 1, load request) those not held yet,
// release those held.
void HoldPlacedObjects(ScriptNode& root);
void ReleasePlacedObjects(ScriptNode& root);
// Takes a placed-object handle for each listed object whose kind bit is clear in `kindMask`
// (at most 32 handles).
void CollectUnmatchedHandles(ScriptNode& root, uint32_t kindMask, std::vector<uint64_t>* handles);
// The node ids of the subtree (at most 512).
void CollectIds(ScriptNode& root, std::vector<int32_t>* ids);
// Sends a message of the type with each target reference of the tree's element sets, the extra
// values after it.
void SendForEachReference(ScriptNode& root, uint32_t type, const std::vector<int32_t>& values = {});
// Gives every element set of the tree the state code (codes 8, 9 and 12 reach every set; the
// others only active sets).
void SetPayloadState(ScriptNode& root, int32_t code);
// Runs the actions of every active set that are not finished; true when all are finished.
bool RunPendingActions(ScriptNode& root, DeltaTimer& timer);
// Adds the absolute position of every placed target to `sum` (counting it in `count`) and
// appends its part (at most 128).
void SumReferencePositions(ScriptNode& root, Vector3* sum, uint32_t* count, std::vector<const PlacedObjectPart*>* parts);
// The target references of the tree (at most 64).
void CollectReferenceKeys(ScriptNode& root, std::vector<EntityReference>* keys);
bool FindReference(ScriptNode& root, const EntityReference& reference);
// The layout-id lists of the tree: hold (hold count + 1 and load request) or release.
void HoldLayoutIds(ScriptNode& root);
void ReleaseLayoutIds(ScriptNode& root);
// Sends a message of the type with each reference of the tree's layout-id lists.
void ActivateAndSend(ScriptNode& root, uint32_t type, bool activate);
// The script message kind of a keyed entry.
constexpr uint32_t kKeyedEntryMessage = 10;
// Sends message kind 10 for every keyed entry of the tree whose reference is of the kind and whose
// flag byte (0: the first, 1: the second) is set: the reference, then the first reference's id and
// kind and the two flag bytes.
void SendKeyedEntries(ScriptNode& root, int32_t kind, uint32_t flagIndex);
// Gives each target of the tree to the check until it says stop; false when it stopped.
bool ApplyReferenceCheck(ScriptNode& root, ReferenceCheck& check);
