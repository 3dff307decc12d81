#include "gameplay/BattleParameters.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "gameplay/StatusEffectBlock.h"
#include "gameplay/StatusEffectRequest.h"

namespace {

constexpr uint32_t kCharacterTable = 26;
constexpr uint32_t kLevelTable = 45;
constexpr uint32_t kStatusTable = 115;
constexpr uint32_t kPartStateTable = 196;
constexpr uint32_t kPartSlotTable = 322;
constexpr uint32_t kPartGroupColumn = 24;
constexpr uint32_t kSlotKindColumn = 1;
constexpr uint32_t kParameterRowColumn = 2;

const DataTable* UsableTable(uint32_t id)
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(id) : nullptr;
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

// Column n (32-bit) of a row of a fixed-layout table, 0 for none.
uint32_t ColumnOf(const DataRow* row, uint32_t column)
{
    const auto* data = row != nullptr ? static_cast<const uint32_t*>(row->GetData()) : nullptr;
    return data != nullptr ? data[column] : 0;
}

}  // namespace

void BattleParameters::Initialize(uint32_t definitionId, uint32_t entityId)
{
    m_definitionId = definitionId;
    m_entityId = entityId;
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kCharacterTable) : nullptr;
    m_characterRow = table != nullptr && table->IsUsable() ? table->FindRow(definitionId) : nullptr;
}

void BattleParameters::AddHp(int32_t amount)
{
    const int64_t next = int64_t(hp) + amount;
    hp = static_cast<int32_t>(next < 0 ? 0 : (next > maxHp ? maxHp : next));
}

void BattleParameters::SetLevel(int32_t value)
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kLevelTable) : nullptr;
    const int64_t rows = table != nullptr && table->IsUsable() ? static_cast<int64_t>(table->RowCount()) : 0;
    const int64_t highest = rows > 0 ? rows - 1 : 0;
    level = static_cast<int32_t>(value < 0 ? 0 : (value > highest ? highest : value));
}

const DataRow* BattleParameters::GetLevelRow() const
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kLevelTable) : nullptr;
    return table != nullptr && table->IsUsable() ? table->GetRowAt(static_cast<uint64_t>(level < 0 ? 0 : level)) : nullptr;
}

uint32_t BattleParameters::GetSlotKind(uint32_t slot) const
{
    const uint32_t group = ColumnOf(m_characterRow, kPartGroupColumn);
    const DataTable* slots = UsableTable(kPartSlotTable);
    return group != 0 && slots != nullptr ? ColumnOf(slots->FindRowByPair(group, slot), kSlotKindColumn) : 0;
}

const DataRow* BattleParameters::GetSlotStateRow(uint32_t slot) const
{
    const DataTable* states = UsableTable(kPartStateTable);
    if (states == nullptr || slot >= kSlotCount) {
        return nullptr;
    }
    const uint32_t kind = GetSlotKind(slot);
    return kind != 0 ? states->FindRowByPair(kind, static_cast<uint32_t>(slotValues[slot])) : nullptr;
}

uint32_t BattleParameters::GetSlotParameterRowId(uint32_t slot) const
{
    return ColumnOf(GetSlotStateRow(slot), kParameterRowColumn);
}

void BattleParameters::OnSlotValueChanged(uint32_t entityId, uint32_t slot, int32_t value)
{
    (void)entityId;
    if (slot < kSlotCount) {
        slotValues[slot] = value;
    }
}

bool BattleParameters::HasStatusEffect(uint32_t statusId) const
{
    return m_statusEffects != nullptr && m_statusEffects->Find(statusId) != nullptr;
}

int32_t BattleParameters::GetStatusEffectValue(uint32_t statusId) const
{
    const StatusEffectBlock::Effect* effect = m_statusEffects != nullptr ? m_statusEffects->Find(statusId) : nullptr;
    return effect != nullptr ? static_cast<int32_t>(effect->value) : 0;
}

bool BattleParameters::ApplyStatusEffectFromRecord(uint32_t entityId, const StatusEffectRequest& request)
{
    const DataTable* table = UsableTable(kStatusTable);
    const DataRow* row = table != nullptr && request.statusId != 0 ? table->FindRow(request.statusId) : nullptr;
    if (row == nullptr || m_statusEffects == nullptr) {
        return false;
    }
    // The refusal and replacement rules of a status (the target entity's states, the guard, its
    // group and class) belong to the status rules, which are not built yet: the status is applied
    // as asked.
    (void)entityId;
    return m_statusEffects->Apply(request.statusId, 0.0f, request.duration, 0, 0, row);
}

bool BattleParameters::ApplyStatusEffect(uint32_t statusId, float value)
{
    return m_statusEffects != nullptr && m_statusEffects->Apply(statusId, value, 0.0f, 0);
}

bool BattleParameters::EndStatusEffect(uint32_t statusId)
{
    return m_statusEffects != nullptr && m_statusEffects->Remove(statusId);
}

void BattleParameters::Shutdown()
{
    if (m_statusEffects != nullptr) {
        m_statusEffects->Clear();
    }
}
