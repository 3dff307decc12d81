#include "entity/character/CharacterResourceLoader.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "data/resource/CharacterFileSet.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/OriginRows.h"
#include "platform/core/StringFormat.h"

namespace character_files {

constexpr uint32_t kAnimationSetTable = 103;
constexpr uint32_t kAnimationEntryTable = 98;
constexpr uint32_t kBodyTable = 268;
constexpr uint32_t kFaceTable = 266;
constexpr uint32_t kHeadTable = 267;
constexpr uint32_t kTimelineSetTable = 483;
constexpr uint32_t kCommonTimelineTable = 732;
constexpr uint32_t kWeaponTimelineTable = 831;
constexpr uint32_t kWeaponKindTable = 252;
constexpr uint32_t kWeaponRowTable = 28;
constexpr uint32_t kFaceAnimationTable = 812;
constexpr uint32_t kHeadAnimationTable = 813;

template <class T>
T RowValue(const DataRow* row, uint32_t at)
{
    const auto* record = row != nullptr ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
    T value{};
    if (record != nullptr) {
        std::memcpy(&value, record + at, sizeof(T));
    }
    return value;
}

// The row's text at byte `at`, "" when the row, the table or a text inside the table is missing.
const char* RowText(const DataRow* row, uint32_t tableId, uint32_t at)
{
    const DataTable* table = FindUsableTable(tableId);
    const char* text = row != nullptr && table != nullptr ? row->GetText(at, *table) : nullptr;
    return text != nullptr ? text : "";
}

DataRowList RowList(const DataRow* row, uint32_t tableId, uint32_t pairAt)
{
    const DataTable* table = FindUsableTable(tableId);
    return row != nullptr && table != nullptr ? row->GetList(pairAt, 4, *table) : DataRowList{};
}

const char* ListText(const DataRowList& list, uint32_t tableId, uint32_t i)
{
    const DataTable* table = FindUsableTable(tableId);
    const char* text = table != nullptr ? list.TextAt(i, *table) : nullptr;
    return text != nullptr ? text : "";
}

// Writes a path into its slot. A path that does not fit is reported by the formatter and leaves
// the slot empty: a cut name would be requested and bound as if it were the file.
__attribute__((format(printf, 2, 3))) void WriteSetPath(CharacterFileSet::Path& slot, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int32_t written = FormatStringV(slot, sizeof(slot), format, arguments);
    va_end(arguments);
    if (written < 0 || written >= static_cast<int32_t>(sizeof(slot))) {
        slot[0] = '\0';
    }
}

// A name of the animation set or an animation entry: rooted when it begins with '/'.
void WriteAnimationPath(CharacterFileSet::Path& slot, uint16_t character, const char* name)
{
    if (name[0] == '/') {
        WriteSetPath(slot, "animation/chara%s", name);
    } else {
        WriteSetPath(slot, "animation/chara/c%04u/skeleton/%s", character, name);
    }
}

void WriteNamedAnimationPath(CharacterFileSet::Path& slot, uint16_t character, const char* name)
{
    if (name[0] != '\0') {
        WriteAnimationPath(slot, character, name);
    }
}

bool AvailabilityByte(uint32_t tableId, uint32_t id, uint32_t subId)
{
    return RowValue<uint8_t>(FindTableRowByPair(tableId, id, subId), 4) != 0;
}

}  // namespace character_files

using namespace character_files;

CharacterResourceLoader CharacterResourceLoader::FromCharacter(uint32_t characterId, uint32_t variant,
                                                               uint32_t appearanceKey1, uint32_t appearanceKey2)
{
    const CharacterModelRef ref = MakeCharacterModelRef(characterId, variant, appearanceKey1, appearanceKey2);
    return CharacterResourceLoader{ref.variantRow, ref.variantRow != nullptr ? ref.modelRow : nullptr};
}

CharacterResourceLoader CharacterResourceLoader::FromOriginId(uint32_t originId)
{
    const uint32_t rowId = OriginRowId(originId);
    if (rowId == 0) {
        return {};
    }
    switch (OriginKind(originId)) {
    case 1: {
        const DataRow* row = FindTableRow(26, rowId);
        return row != nullptr ? FromCharacter(RowValue<uint32_t>(row, 12), RowValue<uint32_t>(row, 16)) : CharacterResourceLoader{};
    }
    case 2: {
        const DataRow* row = FindTableRow(37, rowId);
        return row != nullptr ? FromCharacter(RowValue<uint32_t>(row, 8), RowValue<uint32_t>(row, 12),
                                              RowValue<uint32_t>(row, 80), RowValue<uint32_t>(row, 84))
                              : CharacterResourceLoader{};
    }
    case 3:
    case 7:
    case 8: {
        const uint32_t table = OriginKind(originId) == 3 ? 28 : OriginKind(originId) == 7 ? 368 : 457;
        const DataRow* row = FindTableRow(table, rowId);
        return row != nullptr ? FromCharacter(RowValue<uint32_t>(row, 4), RowValue<uint32_t>(row, 8)) : CharacterResourceLoader{};
    }
    default: return {};
    }
}

bool CharacterResourceLoader::RequestAnimationSet(int32_t animationSetRowId, bool withAnimations,
                                                  CharacterFileSet* set) const
{
    const DataRow* row = animationSetRowId > 0 ? FindTableRow(kAnimationSetTable, static_cast<uint32_t>(animationSetRowId)) : nullptr;
    if (row == nullptr || set == nullptr) {
        return false;
    }
    set->animationSetRowId = animationSetRowId;
    const uint16_t character = RowValue<uint16_t>(row, 92);
    set->skeletonCharacterNumber = character;

    const DataRowList entries = RowList(row, kAnimationSetTable, 12);
    int32_t ids[CharacterFileSet::kAnimationEntries] = {};
    const uint32_t entryCount = std::min(entries.count, CharacterFileSet::kAnimationEntries);
    for (uint32_t i = 0; i < entryCount; ++i) {
        ids[i] = static_cast<int32_t>(entries.WordAt(i));
    }
    std::sort(ids, ids + entryCount);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const DataRow* entry = ids[i] != 0 ? FindTableRow(kAnimationEntryTable, static_cast<uint32_t>(ids[i])) : nullptr;
        if (entry == nullptr) {
            continue;
        }
        set->animationEntryId[i] = ids[i];
        if (withAnimations) {
            WriteNamedAnimationPath(set->animationEntryPath[i], character, RowText(entry, kAnimationEntryTable, 4));
        }
    }

    const DataRowList levels = RowList(row, kAnimationSetTable, 4);
    for (uint32_t i = 0; i < std::min(levels.count, CharacterFileSet::kLevelOfDetailFiles); ++i) {
        WriteNamedAnimationPath(set->levelOfDetailPath[i], character, ListText(levels, kAnimationSetTable, i));
    }
    auto feature = [&](uint32_t slot, uint32_t at) {
        WriteNamedAnimationPath(set->featurePath[slot], character, RowText(row, kAnimationSetTable, at));
    };
    feature(CharacterFileSet::kController, 28);
    feature(CharacterFileSet::kRig, 32);
    const DataRowList kdib = RowList(row, kAnimationSetTable, 36);
    for (uint32_t i = 0; i < std::min(kdib.count, CharacterFileSet::kKdibFiles); ++i) {
        WriteNamedAnimationPath(set->kdibPath[i], character, ListText(kdib, kAnimationSetTable, i));
    }
    feature(CharacterFileSet::kSubController, 48);
    feature(CharacterFileSet::kSecondaryMotion, 52);
    feature(CharacterFileSet::kSecondaryMotionCompanion1, 72);
    feature(CharacterFileSet::kSecondaryMotionCompanion2, 76);
    feature(CharacterFileSet::kTargetTracking, 56);
    feature(CharacterFileSet::kHitReaction, 60);
    feature(CharacterFileSet::kEye, 64);
    feature(CharacterFileSet::kBody, 68);
    feature(CharacterFileSet::kRide, 84);
    feature(CharacterFileSet::kDglk, 80);
    return true;
}

bool CharacterResourceLoader::RequestModelFiles(bool withFaceHeadExtras, bool withAnimations,
                                                int32_t timelineSetOverride, CharacterFileSet* set) const
{
    const int32_t animationSet = RowValue<int32_t>(appearanceRow, 8);
    if (variantRow == nullptr || set == nullptr || appearanceRow == nullptr || animationSet == 0) {
        return false;
    }
    const DataRow* body = FindTableRow(kBodyTable, RowValue<uint32_t>(appearanceRow, 12));
    const DataRow* face = FindTableRow(kFaceTable, RowValue<uint32_t>(appearanceRow, 4));
    const DataRow* head = FindTableRow(kHeadTable, RowValue<uint32_t>(appearanceRow, 16));
    if (body == nullptr || face == nullptr || head == nullptr) {
        return false;
    }
    set->variantRow = variantRow;
    set->appearanceRow = appearanceRow;
    set->timelineSetRow[0] = timelineSetOverride != 0 ? timelineSetOverride : RowValue<int32_t>(variantRow, 36);
    set->timelineSetRow[1] = RowValue<int32_t>(variantRow, 148);
    const uint16_t faceNumber = RowValue<uint16_t>(face, 20);
    const uint16_t headNumber = RowValue<uint16_t>(head, 20);
    set->faceNumber = faceNumber;
    set->headNumber = headNumber;
    if (!RequestAnimationSet(animationSet, withAnimations, set)) {
        return false;
    }
    const uint16_t c = set->skeletonCharacterNumber;
    WriteSetPath(set->bodySkeletonPath, "animation/chara/c%04u/skeleton/body/body.skl", c);
    if (faceNumber != 0) {
        WriteSetPath(set->faceSkeletonPath, "animation/chara/c%04u/skeleton/face/f%04u/face.skl", c, faceNumber);
    }
    if (headNumber != 0) {
        WriteSetPath(set->headSkeletonPath, "animation/chara/c%04u/skeleton/head/h%04u/head.skl", c, headNumber);
    }
    if (const uint16_t n = RowValue<uint16_t>(body, 40)) {
        WriteSetPath(set->modelPath[CharacterFileSet::kBodyModel], "chara/c%04u/model/body/b%04u/%s.mdl", c, n,
                     RowText(body, kBodyTable, 4));
    }
    if (const uint16_t n = RowValue<uint16_t>(face, 22)) {
        WriteSetPath(set->modelPath[CharacterFileSet::kFaceModel], "chara/c%04u/model/face/f%04u/%s.mdl", c, n,
                     RowText(face, kFaceTable, 12));
    }
    if (const uint16_t n = RowValue<uint16_t>(head, 22)) {
        WriteSetPath(set->modelPath[CharacterFileSet::kHeadModel], "chara/c%04u/model/head/h%04u/%s.mdl", c, n,
                     RowText(head, kHeadTable, 12));
    }
    if (const uint16_t n = RowValue<uint16_t>(face, 24)) {
        WriteSetPath(set->modelPath[CharacterFileSet::kOptionModel], "chara/c%04u/model/option/o%04u/option.mdl", c, n);
    }
    if (withFaceHeadExtras) {
        if (faceNumber != 0 && AvailabilityByte(kFaceAnimationTable, c, faceNumber)) {
            WriteSetPath(set->faceAnimationPackPath, "animation/chara/c%04u/pack/animation/face/f%04u/animation.pac", c,
                         faceNumber);
        }
        if (headNumber != 0 && AvailabilityByte(kHeadAnimationTable, c, headNumber)) {
            WriteSetPath(set->headAnimationPackPath, "animation/chara/c%04u/pack/animation/head/h%04u/animation.pac", c,
                         headNumber);
        }
        uint32_t faceKey = 0;
        const char* expression = RowText(face, kFaceTable, 8);
        if (face->GetKey(&faceKey) && faceKey != 0 && expression[0] != '\0' && std::strcmp(expression, "0") != 0) {
            WriteSetPath(set->faceExpressionPath, "animation/chara/c%04u/skeleton/face/f%04u/%s.lmb", c, faceNumber,
                         expression);
        }
    }
    if (withAnimations) {
        for (uint32_t slot = 0; slot < 2; ++slot) {
            const uint16_t number = TimelineSetNumber(set->timelineSetRow[slot]);
            if (number == 0 || c == 0 || !AvailabilityByte(kCommonTimelineTable, c, number)) {
                continue;
            }
            WriteSetPath(set->commonTimelinePackPath[slot], "chara/c%04u/pack/timeline/t%04u/common/timeline.pac", c, number);
            WriteSetPath(set->commonTimelineFolder[slot], "chara/c%04u/timeline/t%04u/common/", c, number);
        }
    }
    return true;
}

bool CharacterResourceLoader::RequestWeaponTimelines(uint32_t weaponRowA, uint32_t weaponRowB, int32_t timelineSetOverride,
                                                     bool withAnimations, CharacterFileSet* set) const
{
    if (set == nullptr || !RequestModelFiles(true, withAnimations, timelineSetOverride, set)) {
        return false;
    }
    if (weaponRowA == 0 || weaponRowB == 0) {
        return true;
    }
    const uint32_t weaponRows[2] = {weaponRowA, weaponRowB};
    const char* kindNames[2] = {};
    for (uint32_t i = 0; i < 2; ++i) {
        const uint16_t kind = RowValue<uint16_t>(FindTableRow(kWeaponRowTable, weaponRows[i]), 16);
        set->weaponKind[i] = kind;
        const DataRow* kindRow = kind != 0 ? FindTableRow(kWeaponKindTable, kind) : nullptr;
        if (kindRow == nullptr) {
            return false;
        }
        kindNames[i] = RowText(kindRow, kWeaponKindTable, 4);
    }
    if (!withAnimations) {
        return true;
    }
    const uint16_t c = set->skeletonCharacterNumber;
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const uint16_t number = TimelineSetNumber(set->timelineSetRow[slot]);
        if (number == 0 || c == 0 ||
            !AvailabilityByte(kWeaponTimelineTable, c * 10000u + number, set->weaponKind[0] * 100u + set->weaponKind[1])) {
            continue;
        }
        WriteSetPath(set->weaponTimelinePackPath[slot], "chara/c%04u/pack/timeline/t%04u/wep_%s_%s/timeline.pac", c, number,
                     kindNames[0], kindNames[1]);
        WriteSetPath(set->weaponTimelineFolder[slot], "chara/c%04u/timeline/t%04u/wep_%s_%s/", c, number, kindNames[0],
                     kindNames[1]);
    }
    return true;
}

uint16_t CharacterResourceLoader::TimelineSetNumber(int32_t rowId)
{
    return rowId != 0 ? RowValue<uint16_t>(FindTableRow(kTimelineSetTable, static_cast<uint32_t>(rowId)), 24) : 0;
}

const char* CharacterResourceLoader::GetSoundBankName(uint32_t index) const
{
    if (appearanceRow == nullptr || index > 2) {
        return nullptr;
    }
    const DataRow* body = FindTableRow(kBodyTable, RowValue<uint32_t>(appearanceRow, 12));
    const char* name = body != nullptr ? RowText(body, kBodyTable, 12 + 4 * index) : "";
    return name[0] != '\0' ? name : nullptr;
}
