#include "entity/core/OriginRows.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/Entity.h"

const OriginKindInfo kOriginKinds[kOriginKindCount] = {
    {40, kRowTable40, -1, -1},   // the whole origin id is the row id
    {26, kRowTable26, 3, 4},     // character rows
    {37, kRowTable37, 2, 3},     // character model rows
    {28, kRowTable28, 1, 2},
    {38, kRowTable38, -1, -1},
    {251, kRowTable251, -1, -1},
    {0, -1, -1, -1},             // no row needed
    {368, kRowTable368, 1, 2},
    {457, kRowTable457, 1, 2},
    {540, kRowTable540, 1, 2},
};

const DataRow* OriginRows::OriginRow(uint32_t kind) const
{
    if (kind >= kOriginKindCount || kOriginKinds[kind].slot < 0) {
        return nullptr;
    }
    return rows[kOriginKinds[kind].slot];
}

namespace {

constexpr uint32_t kCharacterModelTable = 503;

const DataRow* Present(const DataRow* row)
{
    return row != nullptr && !row->IsEmpty() && !row->IsDisabled() ? row : nullptr;
}

const DataTable* UsableTable(uint32_t tableId) { return FindUsableTable(tableId); }

}  // namespace

const DataTable* FindUsableTable(uint32_t tableId)
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(tableId) : nullptr;
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

const DataRow* FindTableRowByPair(uint32_t tableId, uint32_t id, uint32_t subId)
{
    const DataTable* table = UsableTable(tableId);
    return table != nullptr ? Present(table->FindRowByPair(id, subId)) : nullptr;
}

const DataRow* FindTableRow(uint32_t tableId, uint32_t id)
{
    const DataTable* table = id != 0 ? UsableTable(tableId) : nullptr;
    return table != nullptr ? Present(table->FindRow(id)) : nullptr;
}

const DataRow* FindCharacterVariantRow(uint32_t characterId, uint32_t variant)
{
    const DataTable* table = characterId != 0 ? UsableTable(kCharacterVariantTable) : nullptr;
    return table != nullptr ? Present(table->FindRowByPair(characterId, variant)) : nullptr;
}

CharacterModelRef MakeCharacterModelRef(uint32_t characterId, uint32_t variant, uint32_t modelKey, uint32_t modelSubKey)
{
    CharacterModelRef ref;
    ref.variantRow = FindCharacterVariantRow(characterId, variant);
    const uint32_t key = modelKey != 0 ? modelKey : RowWord(ref.variantRow, 1);
    const uint32_t subKey = modelKey != 0 ? modelSubKey : RowWord(ref.variantRow, 2);
    const DataTable* models = UsableTable(kCharacterModelTable);
    ref.modelRow = models != nullptr ? Present(models->FindRowByPair(key, subKey)) : nullptr;
    return ref;
}

uint32_t RowWord(const DataRow* row, uint32_t column)
{
    const void* data = row != nullptr ? row->GetData() : nullptr;
    if (data == nullptr) {
        return 0;
    }
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(data) + 4 * column, sizeof(word));
    return word;
}

uint8_t RowByte(const DataRow* row, uint32_t offset)
{
    return static_cast<uint8_t>(RowWord(row, offset / 4) >> (8 * (offset % 4)));
}

float RowFloat(const DataRow* row, uint32_t column)
{
    const uint32_t word = RowWord(row, column);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

bool ResolveOriginRows(uint32_t originId, OriginRows* out)
{
    *out = OriginRows();
    const uint32_t kind = originId >> 24;
    if (kind >= kOriginKindCount) {
        return false;
    }
    const OriginKindInfo& info = kOriginKinds[kind];
    if (info.slot < 0) {
        return true;
    }
    const uint32_t rowId = kind == 0 ? originId : (originId & 0x00FFFFFFu);
    const DataRow* row = FindTableRow(info.tableId, rowId);
    if (row == nullptr || row->GetData() == nullptr) {
        return false;
    }
    out->rows[info.slot] = row;
    if (info.characterColumn >= 0) {
        const uint32_t characterId = RowWord(row, static_cast<uint32_t>(info.characterColumn));
        if (characterId != 0) {
            out->rows[kRowCharacterVariant] =
                FindCharacterVariantRow(characterId, RowWord(row, static_cast<uint32_t>(info.variantColumn)));
        }
    }
    return true;
}

bool PlacedSpawnAccessorTest(uint32_t originId)
{
    return (originId >> 24) == 1;
}

const DataRow* FindEntityVariantRow(const Entity& entity)
{
    OriginRows rows;
    return ResolveOriginRows(entity.GetOriginId(), &rows) ? rows.Get(kRowCharacterVariant) : nullptr;
}

float GetOriginRowScale(uint32_t originId)
{
    const uint32_t kind = originId >> 24;
    if (kind >= kOriginKindCount || kOriginKinds[kind].characterColumn < 0) {
        return 1.0f;
    }
    OriginRows rows;
    if (!ResolveOriginRows(originId, &rows)) {
        return 1.0f;
    }
    const DataRow* origin = rows.OriginRow(kind);
    const float base = kind == 2 ? RowFloat(origin, 16) : 1.0f;
    const DataRow* variant = rows.Get(kRowCharacterVariant);
    if (variant != nullptr && variant->GetData() != nullptr) {
        return base * RowFloat(variant, 3);
    }
    return base;
}

const DataRow* CharacterRowOf(const OriginRows& rows)
{
    const DataRow* row = rows.Get(kRowTable26);
    return row != nullptr && row->GetData() != nullptr ? row : nullptr;
}
