#include "entity/character/CharacterPackComponent.h"

#include <cstring>

#include "data/resource/Resource.h"
#include "data/resource/ResourceCache.h"
#include "data/tables/DataRow.h"
#include "platform/core/StringFormat.h"

namespace {

constexpr uint32_t kModelNumberTable = 103;
constexpr uint32_t kModelNumberAt = 92;

// A row of the rows, or null when it has no data.
const DataRow* PresentRow(const OriginRows& rows, OriginRowSlot slot)
{
    const DataRow* row = rows.Get(slot);
    return row != nullptr && row->GetData() != nullptr ? row : nullptr;
}

constexpr OriginRowSlot kOverrideRows[] = {kRowTable28, kRowTable368, kRowTable457, kRowTable540};

}  // namespace

uint32_t ResolvePackCharacterId(const OriginRows& rows)
{
    uint32_t id = 0;
    if (const DataRow* base = PresentRow(rows, kRowTable26)) {
        id = RowWord(base, 3);
    }
    if (const DataRow* alternative = PresentRow(rows, kRowTable37)) {
        id = RowWord(alternative, 2);
    }
    for (OriginRowSlot slot : kOverrideRows) {
        if (const DataRow* row = PresentRow(rows, slot)) {
            id = RowWord(row, 1);
        }
    }
    return id;
}

CharacterModelRef ResolvePackModel(const OriginRows& rows)
{
    CharacterModelRef model;
    if (const DataRow* base = PresentRow(rows, kRowTable26)) {
        model = MakeCharacterModelRef(RowWord(base, 3), RowWord(base, 4));
    }
    if (const DataRow* alternative = PresentRow(rows, kRowTable37)) {
        model = MakeCharacterModelRef(RowWord(alternative, 2), RowWord(alternative, 3), RowWord(alternative, 20),
                                      RowWord(alternative, 21));
    }
    for (OriginRowSlot slot : kOverrideRows) {
        if (const DataRow* row = PresentRow(rows, slot)) {
            model = MakeCharacterModelRef(RowWord(row, 1), RowWord(row, 2));
        }
    }
    return model;
}

bool BuildPackPath(const CharacterModelRef& model, char* buffer)
{
    uint32_t variantKey = 0;
    if (model.variantRow == nullptr || !model.variantRow->GetKey(&variantKey) || variantKey == 0 ||
        model.modelRow == nullptr || model.modelRow->GetData() == nullptr) {
        return false;
    }
    const uint32_t numberRowId = RowWord(model.modelRow, 2);
    const DataRow* numberRow = numberRowId != 0 ? FindTableRow(kModelNumberTable, numberRowId) : nullptr;
    const auto* numberData = numberRow != nullptr ? static_cast<const uint8_t*>(numberRow->GetData()) : nullptr;
    if (numberData == nullptr) {
        return false;
    }
    uint16_t number;
    std::memcpy(&number, numberData + kModelNumberAt, sizeof(number));
    return FormatString(buffer, CharacterPackComponent::kPathSize, "chara/c%04u/pack/c%04u.pac", unsigned(number),
                        unsigned(number)) >= 0;
}

bool CharacterPackComponent::Initialize(const ComponentBuildContext& context)
{
    if (context.rows == nullptr) {
        return true;
    }
    const CharacterModelRef model = ResolvePackModel(*context.rows);
    uint32_t variantKey = 0;
    char path[kPathSize] = {};
    if (model.variantRow == nullptr || !model.variantRow->GetKey(&variantKey) || variantKey == 0 ||
        !BuildPackPath(model, path) || path[0] == '\0' || g_resourceCache == nullptr) {
        return true;
    }
    Resource* pack = g_resourceCache->FindOrLoad(path);
    if (m_pack != nullptr) {
        m_pack->Release();
    }
    m_pack = pack;
    return true;
}

void CharacterPackComponent::ReleaseReferences()
{
    for (Resource** reference : {&m_pack, &m_second}) {
        if (*reference != nullptr) {
            (*reference)->Release();
            *reference = nullptr;
        }
    }
}
