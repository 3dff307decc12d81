#pragma once
// Script targets named by data rows: a TargetKey read from a row names a node of a script's tree
// (kind 25, through data table 735), the live scripts of an id (kind 399) or an object directly
// (kinds 0, 23 and 55). Script logic resolves a key to the node, visits the references it names,
// and files the keyed entries of data table 884 groups into a node. Main thread only.
#include <cstdint>

#include "entity/core/EntityReference.h"

class SceneScript;
class ScriptNode;
struct PlacedObjectPart;

struct TargetKey {
    static constexpr int32_t kKindScriptNode = 25;
    static constexpr int32_t kKindScripts = 399;
    static constexpr int32_t kKindEntity = 0;
    static constexpr int32_t kKindPartyCharacter = 23;
    static constexpr int32_t kKindLayoutId = 55;

    int32_t kind = 0;  // 16-bit in the rows
    int32_t scriptIds[2] = {};  // script kind and id
    int32_t id = 0;
    bool usePlayer = false;
};

struct ScriptTargetDesc {
    SceneScript* script = nullptr;
    int32_t keyKind = 0;  // 1: the script's root node, 2: a phase node
    int32_t scriptKind = 0;
    int32_t scriptId = 0;
    int32_t phaseIndex = 0;
    int32_t occurrence = -1;
    bool resolved = false;
    bool rowFound = false;
};

// What a visit gives: the references a target names, the live scripts of a kind-399 key, and
// (for the list visits) a timed list's entries and the main parts of direct ids.
class TargetVisitor {
public:
    virtual ~TargetVisitor() = default;
    virtual void VisitReference(const EntityReference& reference) = 0;
    virtual void VisitScript(SceneScript& script) { (void)script; }
    virtual void VisitTimedEntry(const EntityReference& reference, uint32_t list)
    {
        (void)reference;
        (void)list;
    }
    virtual void VisitPart(const PlacedObjectPart& part) { (void)part; }
};

// Resolves a kind-25 key through its data table 735 row; other kinds and id 0 resolve nothing.
ScriptTargetDesc ResolveScriptTarget(const TargetKey& key);
// The node the description names in its script's tree, or null.
ScriptNode* FindTargetNode(const ScriptTargetDesc& desc);

// Gives the visitor the references the key names: a node's targets (kind 25), the live scripts of
// the id (kind 399), or one direct reference (kinds 0, 23 and 55; the player's character for id 0
// with use-player).
void VisitTarget(const TargetKey& key, TargetVisitor& visitor);
// The list visits of a key: for kind 25 the node's targets (mode 0), its layout-id list (mode 1)
// or its four timed lists (mode 2); for kinds 0 and 55 with an id, the main part of that id.
void VisitTargetLists(const TargetKey& key, int32_t mode, TargetVisitor& visitor);

// Files the keyed entries of the data table 884 group of `groupId` into the node: each row names
// a first target (its kind and id) and a second one; the second target's references are appended
// with the first reference and the row's two option bytes, when the node holds the first
// reference (or, for a party first reference, holds each second one). `scriptIds` are the owner
// script's kind and id. Returns the number of entries appended.
uint32_t ApplyTableGroups(ScriptNode& node, const int32_t scriptIds[2], uint32_t groupId);
