#include <algorithm>
#include <cstring>

#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceRequestSet.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"
#include "entity/core/OriginRows.h"
#include "render/SharedMaterialRecord.h"
#include "vfx/RenderParameterAccessor.h"

namespace model_setup {

const DataTable* SetupTable(uint32_t id)
{
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(id) : nullptr;
    return table != nullptr && table->IsUsable() ? table : nullptr;
}

constexpr uint32_t kVariantTable = 482;
constexpr uint32_t kAppearanceTable = 503;
constexpr uint32_t kParameterRowTable = 321;
constexpr uint32_t kColourSetTable = 517;
constexpr uint32_t kColourTables[3] = {512, 513, 516};
constexpr uint32_t kShadowParameterTable = 580;
constexpr uint32_t kSlot8Table = 722;
// The table whose row column 23 of a variant row names (its column 1 is a path to request).
constexpr uint32_t kColumn23Table = 536;
// Tables whose rows the appearance row names in its columns 3, 4 and 1.
constexpr uint32_t kAppearanceRowTables[3] = {268, 267, 266};
constexpr uint32_t kAppearanceRowColumns[3] = {3, 4, 1};

const DataRow* SetupRow(uint32_t tableId, uint32_t id)
{
    const DataTable* table = id != 0 ? SetupTable(tableId) : nullptr;
    return table != nullptr ? table->FindRow(id) : nullptr;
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
        // Without the tables only the slot-20 value is taken.
        SetSlot20Value(parameters.slot20Value);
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
    ApplySetupTables(parameters, appearance);
    if (variant != nullptr && appearance != nullptr && appearances != nullptr) {
        ApplyAppearanceRows(variant, appearance);
        const DataRowList hidden = model_setup::ModelRowList(appearance, *appearances, 7, 4);
        for (uint32_t i = 0; i < hidden.count; ++i) {
            if (const char* name = hidden.TextAt(i, *appearances)) {
                SetNodeVisible(name, false);
            }
        }
    }
    LoadVariantEffects(variant);
    flags |= kSetUp;
    if (RowFloat(appearance, 9) > 0.0f || RowFloat(appearance, 10) > 0.0f) {
        SetSlot2Pair(RowFloat(appearance, 9), RowFloat(appearance, 10));
    }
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

void ModelComponent::ApplySetupTables(const SetupParameters& parameters, const DataRow* appearance)
{
    using namespace model_setup;
    SharedMaterialRecord* material = m_data != nullptr ? m_data->material : nullptr;
    if (material != nullptr) {
        if (const DataRow* row = SetupRow(267, RowWord(appearance, 4))) {
            material->appearanceByte = RowByte(row, 8);
        }
    }
    if (parameters.colourSetId != 0) {
        const DataRow* set = SetupRow(kColourSetTable, parameters.colourSetId);
        SetColourRows(RowWord(set, 1), RowWord(set, 2), RowWord(set, 3));
    }
    if (parameters.shadowParameterId != 0) {
        if (const DataRow* row = SetupRow(kShadowParameterTable, parameters.shadowParameterId)) {
            SetShadowParameters(RowByte(row, 8), RowByte(row, 9));
        }
    }
    if (const uint32_t id = RowWord(appearance, 12)) {
        const DataRow* row = SetupRow(kSlot8Table, id);
        RenderParameterValue packed;
        packed.kind = 3;
        packed.words[0] = RowWord(row, 1);
        packed.value = RowFloat(row, 2);
        packed.second = RowFloat(row, 3);
        packed.words[1] = RowWord(row, 4);
        packed.words[2] = RowWord(row, 5);
        packed.words[3] = RowByte(row, 24);
        SetSlot8Value(packed, 1);
    }
}

void ModelComponent::RequestResources(const uint32_t variantKeys[2], bool withColumn23Row, ResourceRequestSet* request)
{
    const DataTable* variants = model_setup::SetupTable(model_setup::kVariantTable);
    const DataRow* variant = model_setup::PairRow(variants, variantKeys);
    if (request == nullptr || variant == nullptr) {
        return;
    }
    for (uint32_t column : {10u, 18u}) {
        const DataRowList paths = model_setup::ModelRowList(variant, *variants, column, 4);
        for (uint32_t i = 0; i < paths.count; ++i) {
            const char* path = paths.TextAt(i, *variants);
            if (path != nullptr && path[0] != '\0') {
                request->AddPath(path);
            }
        }
    }
    if (!withColumn23Row) {
        return;
    }
    const DataTable* table = model_setup::SetupTable(model_setup::kColumn23Table);
    const DataRow* row = table != nullptr && RowWord(variant, 23) != 0 ? table->FindRow(RowWord(variant, 23)) : nullptr;
    if (row != nullptr) {
        const char* path = row->GetText(4, *table);
        if (path[0] != '\0') {
            request->AddPath(path);
        }
    }
}

void ModelComponent::LoadVariantEffects(const DataRow* variant)
{
    const DataTable* variants = model_setup::SetupTable(model_setup::kVariantTable);
    EffectComponent* effects = GetEntity() != nullptr ? GetEntity()->Get<EffectComponent>() : nullptr;
    ResourceManager* resources = ResourceManager::Get();
    if (variant == nullptr || variants == nullptr || effects == nullptr) {
        return;
    }
    const DataRowList tables = model_setup::ModelRowList(variant, *variants, 10, 4);
    for (uint32_t i = 0; i < tables.count; ++i) {
        const char* path = tables.TextAt(i, *variants);
        if (path != nullptr && path[0] != '\0') {
            effects->LoadEffectTable(path);
        }
    }
    const DataRowList kept = model_setup::ModelRowList(variant, *variants, 18, 4);
    for (uint32_t i = 0; resources != nullptr && i < kept.count; ++i) {
        const char* path = kept.TextAt(i, *variants);
        if (path == nullptr || path[0] == '\0') {
            continue;
        }
        if (Resource* resource = resources->Load(path, HashResourcePath(path), false)) {
            effects->AddSetResource(resource);
            resource->Release();
        }
    }
}

void ModelComponent::SetColourRows(uint32_t row512, uint32_t row513, uint32_t row516)
{
    using namespace model_setup;
    SharedMaterialRecord* material = m_data != nullptr ? m_data->material : nullptr;
    if (material == nullptr) {
        return;
    }
    if (const DataRow* row = SetupRow(kColourTables[0], row512)) {
        material->colours[0] = RowWord(row, 2);
        material->colourByte = RowByte(row, 12);
    }
    if (const DataRow* row = SetupRow(kColourTables[1], row513)) {
        material->colours[1] = RowWord(row, 2);
    }
    if (const DataRow* row = SetupRow(kColourTables[2], row516)) {
        material->colours[2] = RowWord(row, 2);
        material->colours[3] = RowWord(row, 3);
    }
}

void ModelComponent::ApplyAppearanceRows(const DataRow* variant, const DataRow* appearance)
{
    using namespace model_setup;
    const DataTable* appearances = SetupTable(kAppearanceTable);
    if (variant == nullptr || appearance == nullptr || appearances == nullptr) {
        return;
    }
    if (const DataTable* parameterRows = SetupTable(kParameterRowTable)) {
        const DataRowList ids = ModelRowList(appearance, *appearances, 5, 4);
        for (uint32_t i = 0; i < ids.count; ++i) {
            uint32_t id = 0;
            std::memcpy(&id, ids.items + static_cast<size_t>(i) * 4, 4);
            if (const DataRow* row = id != 0 ? parameterRows->FindRow(id) : nullptr) {
                ApplyParameterRow(*row, *parameterRows);
            }
        }
    }
    SetParameterNow(7, RenderParameterValue::Plain(RowFloat(appearance, 11)), 1);
    for (uint32_t i = 0; m_data != nullptr && i < 3; ++i) {
        m_data->tableRows[i] = SetupRow(kAppearanceRowTables[i], RowWord(appearance, kAppearanceRowColumns[i]));
    }
}

void ModelComponent::ApplyParameterRow(const DataRow& row, const DataTable& table)
{
    if (m_data == nullptr) {
        return;
    }
    const char* name = row.GetText(4, table);
    RenderParameterAccessor* target = FindParameterTarget(name, 1);
    if (target == nullptr) {
        return;
    }
    // A column counts only when it is 0 or more; values are clamped to [0, 1].
    auto setChannel = [target](uint32_t channel, float value, uint32_t kind, uint8_t option) {
        if (value >= 0.0f) {
            RenderParameterValue v = RenderParameterValue::Plain(std::min(value, 1.0f));
            v.kind = kind;
            v.option = option;
            target->Set(channel, v);
        }
    };
    for (uint32_t i = 0; i < 4; ++i) {
        setChannel(21 + i, RowFloat(&row, 2 + i), 0, 0);
    }
    setChannel(3, RowFloat(&row, 10), 0, 0);
    setChannel(4, RowFloat(&row, 6), 0, 0);
    if (RowFloat(&row, 11) >= 0.0f) {
        RenderParameterValue channel8 = target->Get(8);
        channel8.second = RowFloat(&row, 11);
        target->Set(8, channel8);
    }
    const uint32_t colourCount = RowWord(&row, 9);
    const uint8_t flagByte = RowByte(&row, 76);
    const float value1 = RowFloat(&row, 12);
    const float value2 = RowFloat(&row, 18);
    if (colourCount >= 2 || flagByte != 255 || value1 >= 0.0f || value2 >= 0.0f) {
        RenderParameterValue channel5 = target->Get(5);
        uint8_t rgba[4] = {0, 0, 0, 255};
        // The colour array lies at a byte offset from the record start: it is read only when
        // its three bytes lie inside the record.
        const int32_t at = static_cast<int32_t>(RowWord(&row, 8));
        const bool hasColour = colourCount >= 2 && at >= 0 && static_cast<uint64_t>(at) + 3 <= table.GetRecordSize(&row);
        if (hasColour) {
            std::memcpy(rgba, static_cast<const uint8_t*>(row.GetData()) + at, 3);
        }
        std::memcpy(&channel5.words[0], rgba, 4);
        channel5.second = value1;
        channel5.third = value2;
        channel5.option = flagByte == 1 ? 1 : 0;
        channel5.extraPresent = static_cast<uint8_t>((hasColour ? 1 : 0) | (flagByte != 255 ? 2 : 0) |
                                                     (value1 >= 0.0f ? 4 : 0) | (value2 >= 0.0f ? 8 : 0));
        channel5.kind = 1;
        target->Set(5, channel5);
    }
    if (RowFloat(&row, 7) >= 0.0f) {
        // The main value of the compound channel; its colour, flag and extras stay.
        RenderParameterValue channel5 = target->Get(5);
        channel5.value = std::min(RowFloat(&row, 7), 1.0f);
        channel5.kind = 1;
        target->Set(5, channel5);
    }
    setChannel(0, RowFloat(&row, 13), 4, 1);
    setChannel(1, RowFloat(&row, 14), 0, 0);
    setChannel(2, RowFloat(&row, 15), 0, 0);
    setChannel(7, RowFloat(&row, 16), 0, 0);
    target->Release();
}

void ModelComponent::StartVariantEffectSets(EffectComponent& effects) const
{
    const DataTable* variants = model_setup::SetupTable(model_setup::kVariantTable);
    const DataRow* variant = m_data != nullptr ? m_data->variantRow : nullptr;
    if ((flags & kSetUp) == 0 || variant == nullptr || variants == nullptr) {
        return;
    }
    const DataRowList sets = model_setup::ModelRowList(variant, *variants, 14, 4);
    for (uint32_t i = 0; i < sets.count; ++i) {
        uint32_t id = 0;
        std::memcpy(&id, sets.items + static_cast<size_t>(i) * 4, 4);
        effects.StartEffectSet(id, false);
    }
}
