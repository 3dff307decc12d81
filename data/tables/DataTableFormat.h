#pragma once
// Byte layout of a ".dtbx" table file, shared by the table reader and the content writer.
// All numbers are little-endian; offsets count from the start of the file unless noted.
#include <cstdint>

namespace dtbx {

// Header fields.
constexpr uint32_t kKeyKindOffset = 8;       // signed 8-bit: 1, 2 or 3 keys per row
constexpr uint32_t kLayoutOffset = 9;        // 1..6; chooses where the row count lives
constexpr uint32_t kDenseOffset = 10;        // layouts 1 and 2: ids are first, first + 1, ...
constexpr uint32_t kFirstIdOffset = 12;      // dense tables only
constexpr uint32_t kIndexOffset = 32;        // kind 1: row entries; kinds 2, 3: index, counted from byte 32
constexpr uint32_t kCountOffset = 36;        // kind 1: rows; kinds 2, 3: groups
constexpr uint32_t kKind3EntriesOffset = 40;
constexpr uint32_t kKind2EntriesOffset = 44; // also the row count of layouts 5 and 6
constexpr uint32_t kLayout34RowsOffset = 48;
constexpr uint32_t kHeaderSize = 52;         // the reader needs at least this many bytes

// Entry sizes by key kind.
constexpr uint32_t kEntrySize1 = 8;   // id, data offset
constexpr uint32_t kEntrySize2 = 12;  // id, sub-id, data offset
constexpr uint32_t kEntrySize3 = 20;  // id, sub-id, third key, unused, data offset
constexpr uint32_t kGroupEntrySize = 12;  // id, first row offset, row count
constexpr uint32_t kGroupNodeSize = 20;   // key, child offset, child count, row offset, row count

// The layout a well-formed file pairs with each key kind (the first of each pair).
constexpr uint8_t LayoutForKeyKind(int keyKind) noexcept
{
    return keyKind == 1 ? 1 : keyKind == 2 ? 3 : keyKind == 3 ? 5 : 0;
}
constexpr int KeyKindForLayout(uint8_t layout) noexcept
{
    return (layout == 1 || layout == 2) ? 1 : (layout == 3 || layout == 4) ? 2
         : (layout == 5 || layout == 6) ? 3 : 0;
}
constexpr uint32_t EntrySize(int keyKind) noexcept
{
    return keyKind == 1 ? kEntrySize1 : keyKind == 2 ? kEntrySize2 : keyKind == 3 ? kEntrySize3 : 0;
}
// Where the data offset stands inside an entry.
constexpr uint32_t DataOffsetPosition(int keyKind) noexcept
{
    return keyKind == 1 ? 4 : keyKind == 2 ? 8 : 16;
}

} // namespace dtbx
