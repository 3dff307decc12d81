#include "gameplay/BattleParameters.h"

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "gameplay/StatusEffectBlock.h"

namespace {

constexpr uint32_t kCharacterTable = 26;
constexpr uint32_t kLevelTable = 45;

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

bool BattleParameters::HasStatusEffect(uint32_t statusId) const
{
    return m_statusEffects != nullptr && m_statusEffects->Find(statusId) != nullptr;
}

void BattleParameters::Shutdown()
{
    if (m_statusEffects != nullptr) {
        m_statusEffects->Clear();
    }
}
