#pragma once
// TriggerVolume: watches one attached collision object of an entity and keeps the entries of the
// trigger sources whose bodies overlap it: a current and a previous entry list (the collision
// side switches them once per frame and fills the new current one) plus a swept and a scratch
// list, and up to four listeners told when a source comes or goes. The watched object is linked
// to the volume (link kind 6, the volume as link target) and held by one reference.
// Reference counted; made by the TriggerVolumeSystem from its volume pool, to which the last
// release returns it (after reporting its current entries as left). Gameplay thread, except the
// per-frame fill, which runs on a job worker while nothing else touches the volume.
#include <cstdint>

#include "physics/TriggerEntry.h"
#include "platform/core/RefCountedObject.h"

class AttachedCollisionObject;
class CollisionQueryManager;
class TriggerVolumeSystem;

// Where a volume's reports go besides its listeners: the game's event bus, installed by the
// layer that owns it. Events 300 (entered) and 301 (left) for every volume, followed by 304 and
// 305 for the player's volume; arguments: the entry's parameter 1, the volume's owner entity,
// the entry's parameters 3 and 4, and the entry's entity id.
using TriggerEventSink = void (*)(uint32_t eventId, const TriggerEntry& entry, uint32_t ownerEntityId);
void SetTriggerEventSink(TriggerEventSink sink);

// What a volume's update needs to know of its owner entity, answered by the layers above the
// physics (the entities, their character data and the player controller) through a query the
// game's assembly installs. Without a query every owner reads as missing: no character row, not
// the player.
struct TriggerOwnerState {
    bool exists = false;                    // the owner entity was found
    bool active = false;                    // its active flag (0x10) is set
    bool hasCharacterRow = false;           // its character component has a data row
    uint8_t characterTriggers = 1;          // byte 25 of that row: 0 when the character triggers nothing
    bool player = false;                    // the player controller controls it
};
using TriggerOwnerQuery = TriggerOwnerState (*)(uint32_t ownerEntityId);
void SetTriggerOwnerQuery(TriggerOwnerQuery query);
TriggerOwnerState QueryTriggerOwner(uint32_t ownerEntityId);

// The entry test of a volume update's mode: mode 0, the source-kind row (data table 854) named by
// the entry's parameter 1 exists with byte 8 set; mode 1, parameter 1 is 43; mode 2, parameter 1
// is 43 and the placed object with the entry's entity id as layout id has a main part of kind
// 2004 or 2017 whose data (sub-kind 151) names a row of data table 497 with byte 48 set; mode 3,
// parameter 1 is 9 or 61; other modes pass.
bool PassesTriggerEntryTest(uint32_t mode, const TriggerEntry& entry);

// What hears a volume.
class TriggerVolumeListener {
public:
    virtual void OnEntered(const TriggerEntry& entry) = 0;
    virtual void OnLeft(const TriggerEntry& entry) = 0;

protected:
    ~TriggerVolumeListener() = default;
};

class TriggerVolume final : public RefCountedObject {
public:
    static constexpr int32_t kLinkKind = 6;
    static constexpr uint32_t kMaxListeners = 4;
    // Flag bits.
    static constexpr uint32_t kSkipNextComparison = 0x2;

    // `system` null: a volume made with new, deleted at its last release.
    TriggerVolume(uint32_t id, uint32_t ownerEntityId, TriggerVolumeSystem* system)
        : m_id(id), m_ownerEntityId(ownerEntityId), m_system(system)
    {
    }
    ~TriggerVolume() override;

    uint32_t GetId() const { return m_id; }
    uint32_t GetOwnerEntityId() const { return m_ownerEntityId; }

    // The object watched before gets link kind 0 and no target (unless something else has linked
    // it since) and is released; the new one (may be null) gets link kind 6 with this volume as
    // target and is held.
    void SetWatchedObject(AttachedCollisionObject* object);
    AttachedCollisionObject* GetWatchedObject() const { return m_watched; }

    // False when the volume has four listeners already (or for null).
    bool AddListener(TriggerVolumeListener* listener);
    // Removes every entry of the listener; later listeners move up.
    void RemoveListener(TriggerVolumeListener* listener);
    uint32_t GetListenerCount() const { return m_listenerCount; }
    TriggerVolumeListener* GetListener(uint32_t i) const { return i < m_listenerCount ? m_listeners[i] : nullptr; }

    // The collision side's fill: the current list becomes the previous one and the other list,
    // emptied, becomes current (the swept and scratch lists are emptied too); then AppendEntry
    // adds what the volume overlaps (false when full).
    void BeginEntries();
    bool AppendEntry(const TriggerEntry& entry);
    const TriggerEntryList& GetCurrentEntries() const { return m_lists[m_current]; }
    const TriggerEntryList& GetPreviousEntries() const { return m_lists[m_current ^ 1u]; }
    uint32_t GetCurrentIndex() const { return m_current; }

    // Every current entry is reported left to the listeners; then all lists are emptied.
    void Clear();

    // The frame's overlap pass (on a job worker): the lists are switched, and the sources whose
    // bodies (link kind 5) overlap the watched object on layer 23 are entered into the new
    // current list; for the player's volume also those its spheres swept through, into the swept
    // list. With `placedShape` the overlaps are asked of the watched object's shape where it is
    // now rather than of its body. An owner whose character row has byte 25 clear finds nothing
    // and skips the next comparison; with a character row, entries that fail the mode's entry
    // test are not entered, and those the previous list held are carried over. Nothing is found
    // for an owner that exists but is not active, or a watched object out of the simulation
    // (except in mode 3).
    void Update(uint32_t mode, bool placedShape, CollisionQueryManager* manager);
    const TriggerEntryList& GetSweptEntries() const { return m_swept; }

    // The swept entries the update found for the player's volume (empty for other volumes).
    bool AppendSweptEntry(const TriggerEntry& entry) { return m_swept.Append(entry); }
    // The frame's comparison on the main thread: entries that came since the previous frame are
    // reported entered, entries that went are reported left; for the player's volume (`player`)
    // a source met only by the sweep is reported entered and at once left. A volume whose
    // update asked to skip it (flag bit 1) only clears that flag.
    void Compare(bool player);

    uint32_t flags = 0;

protected:
    void OnFinalRelease() override;
    void Destroy() override;

private:
    void Report(const TriggerEntry& entry, bool entered, bool player);

    uint32_t m_id;
    uint32_t m_ownerEntityId;
    TriggerVolumeSystem* m_system;
    AttachedCollisionObject* m_watched = nullptr;
    uint32_t m_current = 0;
    TriggerEntryList m_lists[2];
    TriggerEntryList m_swept;
    TriggerEntryList m_scratch;
    uint32_t m_listenerCount = 0;
    TriggerVolumeListener* m_listeners[kMaxListeners] = {};
};
