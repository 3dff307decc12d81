#pragma once
// PlacedObjectRegistry: the placed objects of the loaded map by layer. One instance, created by the
// world-system builder and reached through g_placedObjectRegistry from then until the builder's
// destroy pass. So far it keeps only what the entity lookups ask: the entity each placed object
// spawned (by layer and layout id, and by placed-object handle in the main layer) and the main
// parts of the main layer with their placement records, and where each layer's placed paths
// start; map loading fills them. Main thread only.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/world/WorldObject.h"
#include "platform/scene/WorldPosition.h"

class PlacedPoint;
struct DataRow;

// What the spawn part of a placed object says about its object's placement: whether it stays
// where it was placed, and whether it asks to be dropped onto the ground.
struct ObjectSpawnPart {
    uint8_t fixedPlacement = 0;
    uint8_t grounding = 1;
};

// What a spawn part says about the path its entity starts on: the path's id (0: none) and the
// layer that holds it, the entity's offset from the path's start (turned with the start) and
// the spawn's own rotation (Euler angles).
struct SpawnPathAccess {
    uint32_t pathId = 0;
    uint32_t layer = 0;
    float offset[3] = {};
    float rotation[3] = {};
};

// Where a placed path starts: its position and rotation (Euler angles).
struct PlacedPathStart {
    WorldPosition position;
    float rotation[3] = {};
};

// A placed object's main part: its placement record (kind at byte 4, layout id at byte 8).
struct PlacedObjectPart {
    const uint8_t* placementRecord = nullptr;
    // Where the part stands, and its rotation (Euler angles).
    WorldPosition position;
    float rotation[3] = {};
    // Set for the part of an object spawn; map loading fills it from the part's record.
    bool isObjectSpawn = false;
    ObjectSpawnPart objectSpawn{};
    // The group value the map layout gives the part.
    uint32_t groupValue = 0;
    // The part's own values as map loading reads them: its id field, its flag, its second value
    // and the object's mode.
    uint32_t partId = 0;
    uint8_t partFlag = 0;
    int32_t partSecondValue = 0;
    uint32_t mode = 0;
    // Set for the part of a character spawn, with the answers of its three spawn tests (one per
    // difficulty spawn index).
    bool isCharacterSpawn = false;
    bool spawnTests[3] = {};
    // The object's size and the row of its object type (its key is the type id); map loading
    // fills them for the objects whose guides depend on them.
    float width = 0.0f;
    float height = 0.0f;
    const DataRow* objectTypeRow = nullptr;
    // The layout id of the part's placement record; 0 without one.
    uint32_t GetLayoutId() const;
    // The first word of the record's parameter block (its offset at byte 88 of the record), and
    // the word that follows that offset (the linked object's id); 0 without a record.
    uint32_t GetSubKind() const;
    uint32_t GetLinkedObjectId() const;
    // The kind of the part's placement record; 0 without one.
    uint32_t GetKind() const;
    // The part as an object spawn, or null when it is none.
    const ObjectSpawnPart* AsObjectSpawn() const { return isObjectSpawn ? &objectSpawn : nullptr; }
    // The spawn's path, as its character-spawn (0) and object-spawn (1) accessors answer it.
    static constexpr uint32_t kCharacterSpawnAccess = 0;
    static constexpr uint32_t kObjectSpawnAccess = 1;
    SpawnPathAccess spawnPaths[2] = {};
};

// What the registry tells its placed-object event listeners (types 0 and 2: the object was added
// or its entity spawned; 1: removed).
struct PlacedObjectNotice {
    const PlacedObjectPart* part = nullptr;
};

class PlacedObjectEventListener {
public:
    virtual void OnPlacedObjectNotice(uint32_t type, const PlacedObjectNotice& notice) = 0;

protected:
    ~PlacedObjectEventListener() = default;
};

class PlacedObjectRegistry : public WorldObject<PlacedObjectRegistry> {
public:
    static constexpr uint32_t kMainLayer = 0;
    static constexpr uint32_t kMaxListenerKind = 255;
    static constexpr uint32_t kMaxListenersPerKind = 32;

    PlacedObjectRegistry() = default;
    ~PlacedObjectRegistry() override;

    // The entity that the placed object with the layout id in the layer spawned; 0 for none.
    uint32_t FindEntityId(uint32_t layer, uint32_t layoutId) const;
    // The entity recorded for the placed-object handle in the main layer; 0 for none.
    uint32_t FindEntityIdByHandle(uint64_t handle) const;
    // The layout id of the main-layer object that spawned the entity; 0 for none.
    uint32_t FindLayoutIdOfEntity(uint32_t entityId) const;
    // The main part of the main layer's object with the layout id; null for 0 or when absent.
    const PlacedObjectPart* FindPartChecked(uint32_t layoutId) const;
    // The layout ids of the members of a group of the first layer that is not disabled (the main
    // layer); null for an unknown group.
    const std::vector<uint32_t>* FindGroup(uint32_t groupId) const;

    // The path layer: where each placed path of a layer starts (null when the path is unknown).
    const PlacedPathStart* FindPathStart(uint32_t layer, uint32_t pathId) const;
    void SetPathStart(uint32_t layer, uint32_t pathId, const PlacedPathStart& start);

    // Filled by map loading and spawning (entity id 0 forgets the entry).
    void SetSpawnedEntity(uint32_t layer, uint32_t layoutId, uint32_t entityId);
    void SetHandleEntity(uint64_t handle, uint32_t entityId);
    void SetMainPart(uint32_t layoutId, const PlacedObjectPart& part);
    // Flags of the main layer's object with the layout id (set bits add to those set before).
    void SetObjectFlag(uint32_t layoutId, uint32_t flag) { m_objectFlags[layoutId] |= flag; }
    uint32_t GetObjectFlags(uint32_t layoutId) const
    {
        const auto found = m_objectFlags.find(layoutId);
        return found != m_objectFlags.end() ? found->second : 0;
    }
    void SetGroup(uint32_t groupId, std::vector<uint32_t> memberLayoutIds);

    // Holds that keep a placed object of the main layer from being unloaded, and its load
    // requests (counted per layout id; a count never goes below 0).
    void AdjustHoldCount(uint32_t layoutId, int32_t delta);
    int32_t GetHoldCount(uint32_t layoutId) const;
    void AddLoadRequest(uint32_t layoutId);
    void RemoveLoadRequest(uint32_t layoutId);
    int32_t GetLoadRequestCount(uint32_t layoutId) const;
    // Counted handles on placed objects of the main layer: 0 when there is no such object; a
    // handle is the layout id widened and stays valid until released as often as acquired.
    uint64_t AcquireHandle(uint32_t layoutId);
    void ReleaseHandle(uint64_t handle);
    int32_t GetHandleCount(uint32_t layoutId) const;

    // Disable reasons (bits 0 to 11) of a group of a layer: enabling clears the reason bit,
    // disabling sets it; the group's objects are disabled while any bit is set.
    void SetGroupEnabled(uint32_t layer, uint32_t groupId, uint32_t reason, bool enabled);
    uint32_t GetGroupDisableReasons(uint32_t layer, uint32_t groupId) const;

    // Listener kinds: small ids handed out once each (1..255; 0 when none is left), and per kind
    // at most 32 listeners that hear of the objects of that kind being added (types 0, 2) or
    // removed (type 1), in registration order.
    uint32_t TakeListenerKind();
    bool AddKindListener(uint32_t kind, PlacedObjectEventListener* listener);
    void RemoveKindListener(uint32_t kind, PlacedObjectEventListener* listener);
    void NotifyKindListeners(uint32_t kind, uint32_t type, const PlacedObjectNotice& notice);
    uint32_t CountKindListeners(uint32_t kind) const;

    // The model-set points of sub-kind 6 (layer list 4): added by the model-set build, removed
    // when their node goes; each is listed once.
    void AddPoint(PlacedPoint* point);
    void RemovePoint(PlacedPoint* point);
    const std::vector<PlacedPoint*>& GetPoints() const { return m_points; }
    // The layout id a point answers when its entity came from no placed object.
    uint32_t defaultLayoutId = 0;

private:
    std::vector<PlacedPoint*> m_points;
    uint32_t m_listenerKindCounter = 0;
    std::map<uint32_t, std::vector<PlacedObjectEventListener*>> m_kindListeners;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_spawned;
    std::unordered_map<uint64_t, uint32_t> m_byHandle;
    std::unordered_map<uint32_t, PlacedObjectPart> m_mainParts;
    std::map<std::pair<uint32_t, uint32_t>, PlacedPathStart> m_pathStarts;
    std::unordered_map<uint32_t, std::vector<uint32_t>> m_groups;
    std::unordered_map<uint32_t, int32_t> m_holdCounts;
    std::unordered_map<uint32_t, int32_t> m_loadRequests;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_groupDisableReasons;
    std::unordered_map<uint32_t, int32_t> m_handleCounts;
    std::unordered_map<uint32_t, uint32_t> m_objectFlags;
};

extern PlacedObjectRegistry* g_placedObjectRegistry;
