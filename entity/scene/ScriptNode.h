#pragma once
// ScriptNode: one node of a scene or encounter script's tree (a root per script, one node per
// encounter phase and one per phase step). A node has its children (links only: the children are
// owned by whoever made them) and, depending on what it stands for, payloads: the placed objects
// of its groups filed into small fixed-capacity part lists, an element set with its targets, the
// placed objects and layout ids it holds loaded, references, condition records and request lists.
// Gameplay code asks questions of whole subtrees through the walks of ScriptNodeWalks.h. Made and
// dropped by its script; main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "entity/core/EntityReference.h"
#include "entity/scene/NodePartLists.h"

class NodeElementSet;
class PlacedObjectCollector;
class SceneControllerRequestList;
struct PlacedObjectPart;
struct SettingGroupList;

// Kind 1 (root) uses two ids, kind 2 (phase) three, kind 3 (step) four.
struct ScriptNodeKey {
    int32_t kind = 0;
    int32_t ids[4] = {};

    static uint32_t IdCount(int32_t kind) { return kind >= 1 && kind <= 3 ? uint32_t(kind) + 1u : 0u; }
    bool operator==(const ScriptNodeKey& other) const;
};

// A placed object that the node keeps loaded while its script is near.
struct NodePlacedObject {
    uint32_t layoutId = 0;
    int32_t kind = 0;
    int32_t flags = 0;  // bit 0: held
};

// A referenced object of the node: its layout id and main part.
struct NodeReferenceEntry {
    uint32_t layoutId = 0;
    const PlacedObjectPart* part = nullptr;
};

// A row of the node's keyed list: a reference, the first reference that named it, two row bytes.
struct NodeKeyedEntry {
    EntityReference reference;
    EntityReference first;
    uint8_t a = 0;
    uint8_t b = 0;
};

// An entry that a node hands to the handler of its kind: an object, a value and the kind.
struct NodeHandlerEntry {
    EntityReference object;
    int32_t value = 0;
    int32_t kind = 0;
};

// A condition record built from a script's settings: its id, up to 8 item ids and its own list.
struct NodeConditionRecord {
    static constexpr uint32_t kMaxItems = 8;
    uint32_t id = 0;
    uint32_t itemCount = 0;
    uint32_t items[kMaxItems] = {};
    std::unique_ptr<SceneControllerRequestList> requests;

    NodeConditionRecord();
    ~NodeConditionRecord();
};

class ScriptNode {
public:
    static constexpr uint32_t kMaxConditionRecords = 8;
    static constexpr uint32_t kMaxReferenceEntries = 4;
    static constexpr uint32_t kMaxKeyedEntries = 64;
    static constexpr uint32_t kMaxEntityReferences = 16;
    // Past this many children the link list reports "list too long" and takes no more.
    static constexpr uint32_t kMaxChildren = 0x10000;

    ScriptNode();
    ~ScriptNode();
    ScriptNode(const ScriptNode&) = delete;
    ScriptNode& operator=(const ScriptNode&) = delete;

    // Clears the key, the links and every payload.
    void Init();
    // Links the node under `parent`: its index becomes the parent's child count and it takes the
    // parent's key ids (two under a root, three under a phase, four under a step). False when the
    // parent's list is too long.
    bool AttachTo(ScriptNode& parent);
    // Forgets the child links (the children themselves are not touched).
    void FreeChildLinks();
    // Releases every payload (the collector last) and keeps the key and the links.
    void ReleasePayloads();

    ScriptNodeKey key;
    uint32_t indexInParent = 0;
    // The id that kind-3 lookups by id compare.
    int32_t nodeId = 0;
    std::vector<ScriptNode*> children;

    std::unique_ptr<PlacedObjectCollector> collector;
    std::unique_ptr<NodeElementSet> elements;
    std::unique_ptr<SceneControllerRequestList> phaseRequests;
    std::unique_ptr<SceneControllerRequestList> objectRequests;
    std::vector<std::unique_ptr<NodeConditionRecord>> conditionRecords;
    NodePartLists partLists;

    std::vector<NodeReferenceEntry> referenceEntries;  // at most 4
    std::vector<uint32_t> flagList;                    // one entry
    std::vector<uint64_t> tagList;                     // 8-byte entries; the first byte is the tag
    std::vector<NodeKeyedEntry> keyedEntries;          // at most 64
    std::vector<EntityReference> entityReferences;     // at most 16
    std::unique_ptr<SettingGroupList> settingGroups;

    std::vector<NodePlacedObject> placedObjects;
    std::vector<EntityReference> layoutReferences;  // the layout-id list, as references
    std::vector<NodeHandlerEntry> handlerEntries;
    // The four reference lists of a timed node, visited one list at a time.
    static constexpr uint32_t kTimedListCount = 4;
    std::vector<EntityReference> timedLists[kTimedListCount];
    // The override byte of a step node's own runtime object (-1: the node has none).
    int32_t stepFlag = -1;

    // What an encounter phase reads and writes of its step nodes: the node is marked inactive or
    // hidden by its script; the option byte chooses state 3 for group modes 3 and 5; the value
    // the phase asks for; the child state of the last refresh and its visible bit.
    bool inactive = false;
    bool hidden = false;
    bool option = false;
    int32_t value = 0;
    int32_t childState = 0;
    bool visible = false;
    // The entity of a step node that the phase moves between child states (0: none).
    uint32_t entityId = 0;

    bool AddEntityReference(const EntityReference& reference);
    bool AddKeyedEntry(const NodeKeyedEntry& entry);
    bool AddReferenceEntry(const NodeReferenceEntry& entry);
};
