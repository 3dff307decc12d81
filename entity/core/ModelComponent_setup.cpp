#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/OriginRows.h"
#include "render/SharedMaterialRecord.h"

namespace model_setup {

constexpr uint32_t kVariantTable = 482;
constexpr uint32_t kAppearanceTable = 503;

const DataTable* SetupTable(uint32_t id)
{
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(id) : nullptr;
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

const DataRow* PairRow(const DataTable* table, const uint32_t keys[2])
{
    return table != nullptr ? table->FindRowByPair(keys[0], keys[1]) : nullptr;
}

// The list whose {offset, count} pair stands in columns `column` and `column` + 1 of the row,
// kept only when every item lies inside the row's own record (a damaged count or offset must not
// reach the rows after it).
DataRowList ModelRowList(const DataRow* row, const DataTable& table, uint32_t column, uint32_t itemSize)
{
    if (row == nullptr) {
        return {};
    }
    const DataRowList list = row->GetList(column * 4, itemSize, table);
    if (list.IsEmpty()) {
        return {};
    }
    const auto* record = static_cast<const uint8_t*>(row->GetData());
    const uint64_t room = table.GetRecordSize(row);
    const uint64_t end = static_cast<uint64_t>(list.items - record) + static_cast<uint64_t>(list.count) * itemSize;
    if (list.items < record || end > room) {
        return {};
    }
    return list;
}

}  // namespace model_setup

void ModelComponent::Setup(const SetupParameters& parameters)
{
    flags &= ~kSetUp;
    EnsureParameterTargets();
    if (!parameters.apply) {
        return;
    }
    const DataTable* variants = model_setup::SetupTable(model_setup::kVariantTable);
    const DataTable* appearances = model_setup::SetupTable(model_setup::kAppearanceTable);
    const DataRow* variant = model_setup::PairRow(variants, parameters.variantKeys);
    const DataRow* appearance = model_setup::PairRow(appearances, parameters.appearanceKeys);
    if (m_data != nullptr) {
        m_data->variantRow = variant;
        m_data->appearanceRow = appearance;
    }
    const uint32_t column42 = RowWord(variant, 42);
    if (column42 == 1) {
        const bool none = (flags & kShadowRequests) == 0;
        flags |= 1u << 8;
        if (none && (flags & kShadowForbidden) == 0) {
            flags &= ~(1u << 8);
            SetShadowRequest(8, true);
        }
    } else if (column42 == 2) {
        flags |= 1u << 11;
    }
    flags = RowWord(variant, 40) != 0 ? (flags | kVariantColumn40) : (flags & ~kVariantColumn40);
    if (variant != nullptr && appearance != nullptr && appearances != nullptr) {
        const DataRowList hidden = model_setup::ModelRowList(appearance, *appearances, 7, 4);
        for (uint32_t i = 0; i < hidden.count; ++i) {
            if (const char* name = hidden.TextAt(i, *appearances)) {
                SetNodeVisible(name, false);
            }
        }
    }
    flags |= kSetUp;
    if (RowFloat(appearance, 13) > 0.0f) {
        SetFadeAValue(RowFloat(appearance, 13), 0);
    }
    const struct {
        uint32_t column;
        uint32_t slot;
    } slotColumns[] = {{16, 15}, {17, 4}, {18, 0}, {19, 1}};
    for (const auto& entry : slotColumns) {
        const float value = RowFloat(appearance, entry.column);
        if (value > 0.0f) {
            SetParameterNow(entry.slot, RenderParameterValue::Plain(value), 1);
        }
    }
    SetSlot20Value(parameters.slot20Value);
}
