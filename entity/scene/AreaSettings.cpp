#include "entity/scene/AreaSettings.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/OriginRows.h"
#include "render/GraphicsParameterManager.h"
#include "world/PlacedObjectRegistry.h"

namespace area_settings {

constexpr uint32_t kSettingsTable = 864;
constexpr uint32_t kGraphicsColumn = 1;
// {offset, count} pairs of the lists, as byte positions in the row's record.
constexpr uint32_t kFirstEnableAt = 8;
constexpr uint32_t kFirstDisableAt = 16;
constexpr uint32_t kSecondEnableAt = 24;
constexpr uint32_t kSecondDisableAt = 32;
constexpr uint32_t kViewSlot = 0;
constexpr uint32_t kAreaOwner = 1;
constexpr uint32_t kReason = 0;

const DataTable* SettingsTable()
{
    DataTableManager* manager = DataTableManager::Get();
    return manager != nullptr ? manager->FindTable(kSettingsTable) : nullptr;
}

// Fills one half: the enable list, then the disable list, at most six pairs in all.
void DecodeHalf(const DataRow& row, const DataTable& table, uint32_t enableAt, uint32_t disableAt,
                AreaSettingsState::Pair* half)
{
    uint32_t used = 0;
    const uint32_t listAt[2] = {enableAt, disableAt};
    for (uint32_t list = 0; list < 2; ++list) {
        const DataRowList groups = row.GetList(listAt[list], sizeof(int32_t), table);
        for (uint32_t i = 0; i < groups.count && used < AreaSettingsState::kHalf; ++i) {
            half[used].groupId = int32_t(groups.WordAt(i));
            half[used].enabled = list == 0 ? 1 : 0;
            ++used;
        }
    }
}

void SetGroupEnabled(int32_t groupId, bool enabled)
{
    if (g_placedObjectRegistry != nullptr) {
        g_placedObjectRegistry->SetGroupEnabled(PlacedObjectRegistry::kMainLayer, uint32_t(groupId), kReason, enabled);
    }
}

// An empty pair (group 0) names no group.
void SwitchHalf(const AreaSettingsState::Pair* oldHalf, const AreaSettingsState::Pair* newHalf)
{
    using Pair = AreaSettingsState::Pair;
    for (uint32_t o = 0; o < AreaSettingsState::kHalf; ++o) {
        const Pair& old = oldHalf[o];
        if (old.groupId == 0 || old.enabled != 0) {
            continue;
        }
        bool named = false;
        for (uint32_t n = 0; n < AreaSettingsState::kHalf && !named; ++n) {
            named = newHalf[n].groupId == old.groupId;
        }
        if (!named) {
            SetGroupEnabled(old.groupId, true);
        }
    }
    for (uint32_t n = 0; n < AreaSettingsState::kHalf; ++n) {
        const Pair& pair = newHalf[n];
        if (pair.groupId == 0) {
            continue;
        }
        bool unchanged = false;
        for (uint32_t o = 0; o < AreaSettingsState::kHalf && !unchanged; ++o) {
            unchanged = oldHalf[o].groupId == pair.groupId && oldHalf[o].enabled == pair.enabled;
        }
        if (!unchanged) {
            SetGroupEnabled(pair.groupId, pair.enabled != 0);
        }
    }
}

GraphicsParameterBlender* Blender()
{
    return g_graphicsParameterManager != nullptr ? &g_graphicsParameterManager->GetBlender() : nullptr;
}

}  // namespace area_settings

AreaSettingsState DecodeAreaSettings(const DataRow* row)
{
    using namespace area_settings;
    AreaSettingsState state;
    const DataTable* table = SettingsTable();
    if (row == nullptr || row->GetData() == nullptr || table == nullptr) {
        return state;
    }
    DecodeHalf(*row, *table, kFirstEnableAt, kFirstDisableAt, state.pairs);
    DecodeHalf(*row, *table, kSecondEnableAt, kSecondDisableAt, state.pairs + AreaSettingsState::kHalf);
    state.graphicsSetId = int32_t(RowWord(row, kGraphicsColumn));
    return state;
}

void SwitchAreaSettings(const DataRow*& current, uint32_t newRowId)
{
    using namespace area_settings;
    uint32_t currentKey = 0;
    if (current != nullptr && current->GetKey(&currentKey) && currentKey == newRowId) {
        return;
    }
    const DataTable* table = SettingsTable();
    const DataRow* next = table != nullptr && newRowId != 0 ? table->FindRow(newRowId) : nullptr;
    if (next == nullptr) {
        ClearAreaSettings(current);
        return;
    }
    const AreaSettingsState before = DecodeAreaSettings(current);
    const AreaSettingsState after = DecodeAreaSettings(next);
    if (before.graphicsSetId != after.graphicsSetId) {
        if (GraphicsParameterBlender* blender = Blender()) {
            if (after.graphicsSetId != 0) {
                blender->AddPlacedSet(kViewSlot, kAreaOwner, uint32_t(after.graphicsSetId));
            } else {
                blender->RemoveOwnerSets(kViewSlot, kAreaOwner);
            }
        }
    }
    SwitchHalf(before.pairs, after.pairs);
    SwitchHalf(before.pairs + AreaSettingsState::kHalf, after.pairs + AreaSettingsState::kHalf);
    current = next;
}

void ClearAreaSettings(const DataRow*& current)
{
    using namespace area_settings;
    if (current == nullptr) {
        return;
    }
    if (GraphicsParameterBlender* blender = Blender()) {
        blender->RemoveOwnerSets(kViewSlot, kAreaOwner);
    }
    const AreaSettingsState state = DecodeAreaSettings(current);
    for (const AreaSettingsState::Pair& pair : state.pairs) {
        if (pair.groupId != 0 && pair.enabled == 0) {
            SetGroupEnabled(pair.groupId, true);
        }
    }
    current = nullptr;
}
