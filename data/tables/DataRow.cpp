#include "data/tables/DataRow.h"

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
