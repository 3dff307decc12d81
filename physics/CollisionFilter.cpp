#include "physics/CollisionFilter.h"

#include "data/tables/DataTableManager.h"

#include <cstring>

namespace {

// Record layout of a filter row: group at 4, {offset, count} of the membership list at 8 and
// of the collide-with list at 16; offsets count from the record start, entries are 32 bits.
constexpr uint32_t kFilterGroupAt = 4;
constexpr uint32_t kFilterMembershipAt = 8;
constexpr uint32_t kFilterCollideAt = 16;

// The row's list at `pairAt`, empty unless the pair and every entry lie inside the record.
DataRowList FilterRowList(const DataTable& table, const DataRow& row, uint64_t recordSize, uint32_t pairAt)
{
    if (recordSize < pairAt + 8ull)
        return {};
    const DataRowList list = row.GetList(pairAt, 4, table);
    const auto* record = static_cast<const uint8_t*>(row.GetData());
    if (list.items == nullptr || list.items < record ||
        static_cast<uint64_t>(list.items - record) + static_cast<uint64_t>(list.count) * 4 > recordSize)
        return {};
    return list;
}

}  // namespace

CollisionFilterWord CollisionFilter::ToFilterWord() const
{
    const uint64_t layers = (collideWith & 0xFFFF) != 0 ? collideWith << 10 : collideWith >> 16;
    const uint64_t bits = (((membership >> 1) & 0x3FF) | layers) & 0x3FFFFFF;
    return (group & kFilterGroupMask) | static_cast<CollisionFilterWord>(bits << 4);
}

bool FilterWordsCollide(CollisionFilterWord a, CollisionFilterWord b)
{
    if (((a | b) & (kFilterNoPairs | kFilterDisabled)) != 0)
        return false;
    const uint32_t groupA = a & kFilterGroupMask;
    const uint32_t groupB = b & kFilterGroupMask;
    if (groupA != 0 && groupB != 0)
        return ((b >> 4) >> (groupA - 1) & 1) != 0 && ((a >> 4) >> (groupB - 1) & 1) != 0;
    return true;
}

CollisionFilter& CollisionFilter::FromTable(CollisionFilter& out, uint32_t rowId)
{
    out = CollisionFilter{};
    DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager != nullptr ? manager->FindTable(kCollisionFilterTable) : nullptr;
    if (table == nullptr || !table->IsUsable())
        return out;
    const DataRow* row = table->FindRow(rowId);
    // A disabled row reads as the shared all-zero record: the zero filter.
    if (row == nullptr || row->IsDisabled())
        return out;
    const uint64_t recordSize = table->GetRecordSize(row);
    if (recordSize < kFilterGroupAt + 4ull)
        return out;
    std::memcpy(&out.group, static_cast<const uint8_t*>(row->GetData()) + kFilterGroupAt, 4);
    const DataRowList membership = FilterRowList(*table, *row, recordSize, kFilterMembershipAt);
    for (uint32_t i = 0; i < membership.count; ++i)
        out.membership |= 1u << (membership.WordAt(i) % 32);
    const DataRowList collide = FilterRowList(*table, *row, recordSize, kFilterCollideAt);
    for (uint32_t i = 0; i < collide.count; ++i)
        out.collideWith |= 1ull << (collide.WordAt(i) % 64);
    return out;
}
