#pragma once
// DataRow: the handle of one table row, pointing into the loaded table file.
// Two words: the key word (bits 0-62 the key count, bit 63 the content-gate disabled flag)
// and the address of the row's entry. Handles live in their table's handle array and are
// valid while the table's file bytes stay loaded.
#include <cstdint>

class DataTable;

// A variable-length list of a row: `count` items of `itemSize` bytes each, from `items`.
// Empty (null, 0) when the row has none or when its {offset, count} pair is not to be trusted.
struct DataRowList
{
    const uint8_t* items = nullptr;
    uint32_t count = 0;
    uint32_t itemSize = 0;

    bool IsEmpty() const noexcept { return count == 0; }
    // The 32-bit word at the start of item i (i below count; itemSize of at least 4).
    uint32_t WordAt(uint32_t i) const noexcept;
    // The text of item i of a list of texts, whose words are offsets from the start of the list
    // to the texts; null when i is not below count or the text does not end inside `table`.
    const char* TextAt(uint32_t i, const DataTable& table) const noexcept;
};

struct DataRow
{
    static constexpr uint64_t kDisabledBit = 1ull << 63;

    uint64_t keyWord = 0;
    const uint8_t* entry = nullptr;

    uint64_t GetKeyCount() const noexcept { return keyWord & ~kDisabledBit; }
    bool IsEmpty() const noexcept { return GetKeyCount() == 0; }
    bool IsDisabled() const noexcept { return (keyWord & kDisabledBit) != 0; }
    void SetDisabled(bool disabled) noexcept
    {
        keyWord = disabled ? (keyWord | kDisabledBit) : (keyWord & ~kDisabledBit);
    }

    // Key number i (0-based) of the entry; the caller knows the handle has that many keys.
    uint32_t KeyAt(uint32_t i) const noexcept;

    // False for an empty handle; otherwise writes the first key when `id` is given.
    bool GetKey(uint32_t* id) const noexcept;
    // False when the handle has fewer than two keys; writes the keys that are asked for.
    bool GetKeyPair(uint32_t* id, uint32_t* subId) const noexcept;
    // False when the handle has fewer than n keys; copies the first n keys into `destination`.
    bool CopyKeys(uint32_t* destination, uint32_t n) const noexcept;
    // The row's data record, or null for an empty handle. The disabled bit does not matter here.
    const void* GetData() const noexcept;

    // The list whose {offset, count} pair (two 32-bit words) stands at byte `pairAt` of the
    // row's data record: `count` items of `itemSize` bytes starting `offset` bytes (signed) from
    // the record start. Checked against the bytes `table` holds: the list is empty for an empty
    // handle, a zero item size, or when the pair or any of the items lies outside those bytes
    // (a damaged table must not send readers past its end).
    DataRowList GetList(uint32_t pairAt, uint32_t itemSize, const DataTable& table) const noexcept;
    // The text whose offset from the record start (a signed 32-bit word) stands at byte `at`:
    // "" for an empty handle, an offset of 0, or a text that does not start and end (with its
    // zero byte) inside the bytes `table` holds.
    const char* GetText(uint32_t at, const DataTable& table) const noexcept;
};

// The zero-terminated text at `offset` (signed) from `base`, when it starts and ends inside the
// table's bytes; null otherwise.
const char* TableTextAt(const DataTable& table, const uint8_t* base, int64_t offset) noexcept;
