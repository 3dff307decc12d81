// The trigger volumes' per-frame overlap pass and the entry test that filters its sources.
#include "physics/TriggerVolume.h"

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionDetailedHit.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CollisionResultList.h"
#include "physics/OverlapSweepCollector.h"
#include "physics/TriggerSource.h"
#include "world/PlacedObjectRegistry.h"

#include <atomic>

namespace {

constexpr uint32_t kSourceKindTable = 854;
constexpr uint32_t kSourceObjectTable = 497;
// The trigger layer: bit 23 of world 1's layers.
constexpr LayerMask kTriggerLayerMask = 0x800000;
constexpr uint32_t kPlacedTriggerKindA = 2004;
constexpr uint32_t kPlacedTriggerKindB = 2017;
constexpr uint32_t kPlacedTriggerDataKind = 151;

std::atomic<TriggerOwnerQuery> g_triggerOwnerQuery{nullptr};

// A row of a usable table and its record size; null when there is none.
const DataRow* TriggerTableRow(uint32_t tableId, uint32_t rowId, uint64_t* size)
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(tableId) : nullptr;
    if (table == nullptr || !table->IsUsable())
        return nullptr;
    const DataRow* row = table->FindRow(rowId);
    if (row == nullptr || row->IsDisabled() || row->GetData() == nullptr)
        return nullptr;
    *size = table->GetRecordSize(row);
    return row;
}

// The byte at `offset` of the row; 0 past its record.
uint8_t RowByteAt(const DataRow* row, uint64_t size, uint32_t offset)
{
    return row != nullptr && offset < size ? static_cast<const uint8_t*>(row->GetData())[offset] : 0;
}

bool PlacedObjectPassesTest(uint32_t layoutId)
{
    const PlacedObjectPart* part =
        g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(layoutId) : nullptr;
    if (part == nullptr)
        return false;
    const uint32_t kind = part->GetKind();
    if ((kind != kPlacedTriggerKindA && kind != kPlacedTriggerKindB) || part->GetSubKind() != kPlacedTriggerDataKind)
        return false;
    uint64_t size = 0;
    const DataRow* row = TriggerTableRow(kSourceObjectTable, part->GetLinkedObjectId(), &size);
    return RowByteAt(row, size, 48) != 0;
}

// The sources of the bodies found (link kind 5 with a source) into the list, unless excluded;
// then duplicates are merged.
template <class Bodies>
void EnterSources(Bodies&& bodyAt, int32_t count, bool filtering, uint32_t mode, TriggerEntryList* list)
{
    for (int32_t i = 0; i < count; ++i) {
        const CollisionBody* body = bodyAt(i);
        if (body == nullptr || body->Owner().linkKind != TriggerSource::kLinkKind || body->Owner().linkTarget == nullptr)
            continue;
        const TriggerEntry& entry = static_cast<const TriggerSource*>(body->Owner().linkTarget)->entry;
        uint64_t size = 0;
        if (filtering && TriggerTableRow(kSourceKindTable, entry.parameter1, &size) != nullptr &&
            !PassesTriggerEntryTest(mode, entry))
            continue;
        list->Append(entry);
    }
    list->MergeDuplicates();
}

}  // namespace

void SetTriggerOwnerQuery(TriggerOwnerQuery query) { g_triggerOwnerQuery.store(query); }

TriggerOwnerState QueryTriggerOwner(uint32_t ownerEntityId)
{
    const TriggerOwnerQuery query = g_triggerOwnerQuery.load();
    return query != nullptr ? query(ownerEntityId) : TriggerOwnerState{};
}

bool PassesTriggerEntryTest(uint32_t mode, const TriggerEntry& entry)
{
    switch (mode) {
    case 0: {
        uint64_t size = 0;
        const DataRow* row = TriggerTableRow(kSourceKindTable, entry.parameter1, &size);
        return RowByteAt(row, size, 8) != 0;
    }
    case 1:
        return entry.parameter1 == 43;
    case 2:
        return entry.parameter1 == 43 && PlacedObjectPassesTest(entry.entityId);
    case 3:
        return entry.parameter1 == 9 || entry.parameter1 == 61;
    default:
        return true;
    }
}

void TriggerVolume::Update(uint32_t mode, bool placedShape, CollisionQueryManager* manager)
{
    flags &= ~kSkipNextComparison;
    const TriggerOwnerState owner = QueryTriggerOwner(m_ownerEntityId);
    bool filtering = false;
    if (owner.hasCharacterRow) {
        if (owner.characterTriggers == 0) {
            flags |= kSkipNextComparison;
            return;
        }
        filtering = true;
    }
    BeginEntries();
    TriggerEntryList& current = m_lists[m_current];
    if (filtering) {
        const TriggerEntryList& previous = m_lists[m_current ^ 1u];
        for (uint32_t i = 0; i < previous.count; ++i) {
            if (!PassesTriggerEntryTest(mode, previous.entries[i])) {
                current.Append(previous.entries[i]);
                m_swept.Append(previous.entries[i]);
            }
        }
    }
    if (owner.exists && !owner.active)
        return;
    AttachedCollisionObject* watched = m_watched;
    if (watched == nullptr || manager == nullptr)
        return;
    if (mode != 3 && ((watched->GetActivationFlags() & CollisionBody::kInSimulation) == 0 || !watched->Exists()))
        return;
    if (owner.player) {
        OverlapSweepCollector collector;
        const int32_t found = manager->OverlapAndSweep(watched, kTriggerLayerMask, &collector);
        EnterSources([&](int32_t i) { return collector.At(i); }, found, filtering, mode, &m_swept);
    }
    CollisionResults<CollisionBody*, TriggerEntryList::kCapacity> overlaps;
    int32_t found = 0;
    if (placedShape) {
        const PlacedShape shape{watched->GetShape(), watched->GetWorldPosition(), watched->GetRotation()};
        found = manager->QueryOverlaps(shape, kTriggerLayerMask, &overlaps);
    } else {
        found = manager->CollectOverlaps(watched, kTriggerLayerMask, &overlaps);
    }
    EnterSources([&](int32_t i) { return overlaps[i]; }, found, filtering, mode, &current);
}
