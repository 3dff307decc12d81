#include "entity/character/CollisionPartEntry.h"

#include "entity/core/OriginRows.h"
#include "game/loop/FatalError.h"
#include "physics/AttachedCollisionObject.h"

namespace {

constexpr uint32_t kPartLayer = 0;
constexpr uint32_t kReactionRowTable = 282;

}  // namespace

void InitPartEntry(CollisionPartEntry& entry, AttachedCollisionObject* object, const char* name, float valueA, float valueB)
{
    entry.object = object;
    entry.name = name;
    entry.valueA = valueA;
    entry.valueB = valueB;
    entry.kind = CollisionPartEntry::kStance;
    entry.row = nullptr;
    if (object != nullptr) {
        object->Owner().linkKind = CollisionPartEntry::kOwnerKind;
        object->Owner().linkTarget = &entry;
    }
}

void SetPartRow(CollisionPartEntry& entry, uint32_t rowId)
{
    entry.row = FindTableRow(kReactionRowTable, rowId);
}

void SetHideReason(CollisionPartEntry& entry, uint32_t reason, bool on)
{
    if (reason >= CollisionPartEntry::kReasonCount) {
        FatalRangeError("invalid bitset position", reason);
    }
    entry.hideReasons = on ? (entry.hideReasons | (1u << reason)) : (entry.hideReasons & ~(1u << reason));
    AttachedCollisionObject* object = entry.object;
    if (object == nullptr) {
        return;
    }
    object->SetLayerEnabled(kPartLayer, entry.IsEnabled());
    const uint32_t flags = object->GetActivationFlags();
    const uint32_t always = CollisionBody::kAlwaysActive;
    object->SetActivationFlags(entry.forced != 0 ? (flags | always) : (flags & ~always));
    object->UpdateActivation();
}
