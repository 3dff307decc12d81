#pragma once
// The data rows an entity is built from. Each origin kind (the top byte of the origin id, 0 to
// 9) names the data table of its origin row and, for character-like kinds, the two 32-bit
// columns of that row that key its character variant row (data table 482). The rows are handed
// to component managers and components while the entity is built. Main thread (the tables are
// read without locks once loaded).
#include <cstdint>

class DataTable;
class Entity;
struct DataRow;

// Positions in OriginRows::rows.
enum OriginRowSlot : uint32_t {
    kRowTable40,
    kRowTable26,
    kRowTable37,
    kRowTable28,
    kRowTable38,
    kRowTable251,
    kRowTable368,
    kRowTable457,
    kRowTable540,
    kRowCharacterVariant,
    kOriginRowSlotCount,
};

struct OriginKindInfo {
    uint32_t tableId;        // 0: no row
    int32_t slot;            // position in OriginRows::rows, -1 for none
    int32_t characterColumn; // -1: no variant row
    int32_t variantColumn;
};

constexpr uint32_t kOriginKindCount = 10;
constexpr uint32_t kCharacterVariantTable = 482;

extern const OriginKindInfo kOriginKinds[kOriginKindCount];

struct OriginRows {
    const DataRow* rows[kOriginRowSlotCount] = {};

    const DataRow* Get(OriginRowSlot slot) const { return rows[slot]; }
    // The origin row of the kind's table, or null.
    const DataRow* OriginRow(uint32_t kind) const;
};

// The rows' character row (data table 26) when it has a record, else null.
const DataRow* CharacterRowOf(const OriginRows& rows);

// The table when it is loaded and usable, else null.
const DataTable* FindUsableTable(uint32_t tableId);
// The row of `tableId` with key `id`, or null (missing table, missing or disabled row, id 0).
const DataRow* FindTableRow(uint32_t tableId, uint32_t id);
// The row of `tableId` keyed by the pair, or null (missing table, missing or disabled row).
const DataRow* FindTableRowByPair(uint32_t tableId, uint32_t id, uint32_t subId);
// The row of data table 482 keyed by (character id, variant), or null.
const DataRow* FindCharacterVariantRow(uint32_t characterId, uint32_t variant);
// A character's model: its variant row (data table 482) and model row (data table 503).
struct CharacterModelRef {
    const DataRow* variantRow = nullptr;
    const DataRow* modelRow = nullptr;
};
// The model of (character id, variant): the variant row, then the model row keyed by the variant
// row's words 1 and 2, or by (modelKey, modelSubKey) when modelKey is not 0.
CharacterModelRef MakeCharacterModelRef(uint32_t characterId, uint32_t variant, uint32_t modelKey = 0,
                                        uint32_t modelSubKey = 0);
// 32-bit word `column` of a row's data record; 0 for a row without data.
uint32_t RowWord(const DataRow* row, uint32_t column);
float RowFloat(const DataRow* row, uint32_t column);
// Byte `offset` of a row's data record; 0 for a row without data.
uint8_t RowByte(const DataRow* row, uint32_t offset);

// Fills `out` with the origin row of the origin id's kind and, when the row keys a character
// id other than 0, the character variant row. False when the kind is above 9, when a kind that
// needs a row has none (or one without data), or for kind 0 with origin id 0. Kind 6 needs no
// row.
bool ResolveOriginRows(uint32_t originId, OriginRows* out);
// Which of a spawn part's two path accessor sets an entity of this origin reads: true for the
// character-spawn set (origin kind 1), false for the object-spawn set.
bool PlacedSpawnAccessorTest(uint32_t originId);
// The entity's character variant row (data table 482): the pair its origin row keys, for origin
// kinds 1, 2, 3, 7, 8 and 9; null for other kinds, a character id of 0 or a missing row.
const DataRow* FindEntityVariantRow(const Entity& entity);
// The entity scale the origin brings: 1.0 for kinds 0, 4, 5, 6, above 9 and missing rows;
// otherwise the base (kind 2: the row's float column 16, else 1.0) times the character variant
// row's float column 3 when that row exists with data.
float GetOriginRowScale(uint32_t originId);
