#pragma once
// DataRow: the handle of one table row, pointing into the loaded table file.
// Two words: the key word (bits 0-62 the key count, bit 63 the content-gate disabled flag)
// and the address of the row's entry. Handles live in their table's handle array and are
// valid while the table's file bytes stay loaded.
#include <cstdint>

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
};
