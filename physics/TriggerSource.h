#pragma once
// TriggerSource: a record that trigger volumes find through the collision bodies linked to it
// (link kind 5, the source as link target): its trigger entry and the objects it is linked to,
// each held by one reference. Reference counted; made by the TriggerVolumeSystem from its source
// pool, to which the last release returns it after unlinking every object. Gameplay thread.
#include <cstdint>
#include <vector>

#include "physics/TriggerEntry.h"
#include "platform/core/RefCountedObject.h"

class AttachedCollisionObject;
class CollisionObjectPool;

class TriggerSource final : public RefCountedObject {
public:
    static constexpr int32_t kLinkKind = 5;

    // `home` null: a source made with new, deleted at its last release.
    TriggerSource(const TriggerEntry& entry, CollisionObjectPool* home) : entry(entry), m_home(home) {}
    ~TriggerSource() override;

    // The id a source of a volume group carries (key A of its entry).
    uint32_t GetId() const { return entry.keyA; }

    // The object gets link kind 5 with this source as target and is appended to the list.
    void LinkBody(AttachedCollisionObject* object);
    // Every linked object that still names this source gets link kind 0 and no target; all are
    // released and the list emptied.
    void UnlinkAll();
    uint32_t GetLinkedCount() const { return static_cast<uint32_t>(m_linked.size()); }
    AttachedCollisionObject* GetLinked(uint32_t i) const { return i < m_linked.size() ? m_linked[i] : nullptr; }

    TriggerEntry entry;

protected:
    void OnFinalRelease() override { UnlinkAll(); }
    void Destroy() override;

private:
    CollisionObjectPool* m_home;
    std::vector<AttachedCollisionObject*> m_linked;
};
