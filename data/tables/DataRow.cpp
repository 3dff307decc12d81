#include "data/tables/DataRow.h"

#include "data/tables/DataTable.h"
#include "data/tables/DataTableFormat.h"

#include <cstring>

uint32_t DataRow::KeyAt(uint32_t i) const noexcept
{
    uint32_t key;
    std::memcpy(&key, entry + 4 * i, 4);
    return key;
}

bool DataRow::GetKey(uint32_t* id) const noexcept
{
    if (IsEmpty())
        return false;
    if (id)
        *id = KeyAt(0);
    return true;
}

bool DataRow::GetKeyPair(uint32_t* id, uint32_t* subId) const noexcept
{
    if (GetKeyCount() < 2)
        return false;
    if (id)
        *id = KeyAt(0);
    if (subId)
        *subId = KeyAt(1);
    return true;
}

bool DataRow::CopyKeys(uint32_t* destination, uint32_t n) const noexcept
{
    if (GetKeyCount() < n)
        return false;
    if (destination && n != 0)
        std::memcpy(destination, entry, 4 * static_cast<size_t>(n));
    return true;
}

const void* DataRow::GetData() const noexcept
{
    const uint64_t keys = GetKeyCount();
    if (keys == 0)
        return nullptr;
    const uint32_t at = dtbx::DataOffsetPosition(static_cast<int>(keys));
    int32_t offset;
    std::memcpy(&offset, entry + at, 4);
    return entry + offset;
}

uint32_t DataRowList::WordAt(uint32_t i) const noexcept
{
    uint32_t word;
    std::memcpy(&word, items + static_cast<uint64_t>(i) * itemSize, 4);
    return word;
}

namespace {

// Where a row's data record starts in the table's bytes, or -1 when there is no record or it
// lies outside them. Positions are offsets from the start of the table's bytes, in 64-bit signed
// arithmetic so that no sum can wrap.
int64_t RecordOffsetInTable(const void* data, const DataTable& table) noexcept
{
    const uint8_t* begin = table.Bytes();
    if (data == nullptr || begin == nullptr)
        return -1;
    const auto recordAddress = reinterpret_cast<uintptr_t>(data);
    const auto beginAddress = reinterpret_cast<uintptr_t>(begin);
    if (recordAddress < beginAddress || recordAddress - beginAddress > table.ByteSize())
        return -1;
    return static_cast<int64_t>(recordAddress - beginAddress);
}

}  // namespace

const char* DataRow::GetText(uint32_t at, const DataTable& table) const noexcept
{
    const int64_t recordAt = RecordOffsetInTable(GetData(), table);
    const auto size = static_cast<int64_t>(table.ByteSize());
    const int64_t wordAt = recordAt + static_cast<int64_t>(at);
    if (recordAt < 0 || wordAt + 4 > size)
        return "";
    const uint8_t* begin = table.Bytes();
    int32_t offset;
    std::memcpy(&offset, begin + wordAt, 4);
    const int64_t textAt = recordAt + offset;
    if (offset == 0 || textAt < 0 || textAt >= size)
        return "";
    const auto* text = reinterpret_cast<const char*>(begin + textAt);
    return std::memchr(text, '\0', static_cast<size_t>(size - textAt)) != nullptr ? text : "";
}

DataRowList DataRow::GetList(uint32_t pairAt, uint32_t itemSize, const DataTable& table) const noexcept
{
    const int64_t recordAt = RecordOffsetInTable(GetData(), table);
    const auto size = static_cast<int64_t>(table.ByteSize());
    const int64_t pairStart = recordAt + static_cast<int64_t>(pairAt);
    if (recordAt < 0 || itemSize == 0 || pairStart + 8 > size)
        return {};
    const uint8_t* begin = table.Bytes();
    int32_t offset;
    uint32_t count;
    std::memcpy(&offset, begin + pairStart, 4);
    std::memcpy(&count, begin + pairStart + 4, 4);
    if (count == 0)
        return {};
    const int64_t itemsAt = recordAt + offset;
    const int64_t length = static_cast<int64_t>(count) * itemSize;
    if (itemsAt < 0 || itemsAt + length > size)
        return {};
    return {begin + itemsAt, count, itemSize};
}

const char* TableTextAt(const DataTable& table, const uint8_t* base, int64_t offset) noexcept
{
    const uint8_t* begin = table.Bytes();
    const uint64_t size = table.ByteSize();
    if (base == nullptr || begin == nullptr)
        return nullptr;
    const auto baseAddress = reinterpret_cast<uintptr_t>(base);
    const auto beginAddress = reinterpret_cast<uintptr_t>(begin);
    if (baseAddress < beginAddress || baseAddress - beginAddress > size)
        return nullptr;
    const int64_t textAt = static_cast<int64_t>(baseAddress - beginAddress) + offset;
    if (textAt < 0 || textAt >= static_cast<int64_t>(size))
        return nullptr;
    const auto* text = reinterpret_cast<const char*>(begin + textAt);
    return std::memchr(text, '\0', size - static_cast<uint64_t>(textAt)) != nullptr ? text : nullptr;
}

const char* DataRowList::TextAt(uint32_t i, const DataTable& table) const noexcept
{
    if (i >= count || itemSize < 4)
        return nullptr;
    return TableTextAt(table, items, static_cast<int32_t>(WordAt(i)));
}
