#include "entity/scene/Checkpoint.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/EntityHandle.h"
#include "entity/scene/ControlledCharacter.h"
#include "entity/core/OriginRows.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/DifficultyLevel.h"
#include "story/ItemInventory.h"
#include "story/PlayStatistics.h"
#include "story/ScriptSystem.h"

namespace checkpoint {

constexpr uint32_t kItemTable = 95;
constexpr uint32_t kConsumableKind = 6;
constexpr int32_t kStatisticsCheckpointKind = 8;
constexpr uint32_t kDifficultyCategories[] = {5, 6};

BattleParameters* ControlledBattleParameters()
{
    EntityHandleRef handle = AcquireControlledCharacter();
    if (!handle.IsValid()) {
        return nullptr;
    }
    CharacterComponent* character = handle->GetCharacterComponent();
    return character != nullptr ? character->battleParameters : nullptr;
}

}  // namespace checkpoint

void TakeItemSnapshot(ItemSnapshot& out)
{
    out.count = 0;
    DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(checkpoint::kItemTable) : nullptr;
    if (table == nullptr) {
        return;
    }
    for (uint64_t i = 0; i < table->RowCount() && out.count < ItemSnapshot::kCapacity; ++i) {
        const DataRow* row = table->GetRowAt(i);
        uint32_t itemId = 0;
        if (row == nullptr || !row->GetKey(&itemId) || RowWord(row, 1) != checkpoint::kConsumableKind) {
            continue;
        }
        ItemSnapshot::Entry& entry = out.entries[out.count++];
        entry.itemId = int32_t(itemId);
        entry.count = g_itemInventory != nullptr ? g_itemInventory->GetItemCount(itemId) : 0;
    }
}

void ReadBattleValue(int32_t& out)
{
    const BattleParameters* parameters = checkpoint::ControlledBattleParameters();
    out = parameters != nullptr ? parameters->battleValue : 0;
}

void RestoreCheckpoint(const CheckpointRecord& record)
{
    if (g_scriptSystem != nullptr) {
        const bool pairSet = g_scriptSystem->checkpointKind != 0 && g_scriptSystem->checkpointId != 0;
        g_scriptSystem->sameCheckpoint = pairSet && g_scriptSystem->checkpointKind == record.kind &&
                                         g_scriptSystem->checkpointId == record.id;
        g_scriptSystem->checkpointSecondFlag = false;
    }
    if (g_playStatistics != nullptr) {
        g_playStatistics->SetCheckpointId(record.kind == checkpoint::kStatisticsCheckpointKind ? record.id : 0);
    }
    if (record.restoreItems != 0 && g_itemInventory != nullptr) {
        const uint64_t count = record.items.count < ItemSnapshot::kCapacity ? record.items.count : ItemSnapshot::kCapacity;
        for (uint64_t i = 0; i < count; ++i) {
            const ItemSnapshot::Entry& entry = record.items.entries[i];
            if (g_itemInventory->GetItemCount(uint32_t(entry.itemId)) != entry.count) {
                g_itemInventory->SetItemCount(uint32_t(entry.itemId), entry.count);
            }
        }
    }
    if (record.restoreDifficultyItems != 0 && record.difficultyCondition != 0 && g_itemInventory != nullptr) {
        for (uint32_t category : checkpoint::kDifficultyCategories) {
            g_itemInventory->RefreshDifficultyItems(category, GetDifficultyLevel(), 0);
        }
    }
    if (record.restoreBattleValue != 0) {
        BattleParameters* parameters = checkpoint::ControlledBattleParameters();
        if (parameters != nullptr && (parameters->flags & BattleParameters::kFlagKeepBattleValue) == 0) {
            parameters->battleValue = record.battleValue;
        }
    }
}
