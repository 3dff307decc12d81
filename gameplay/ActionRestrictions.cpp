#include "gameplay/ActionRestrictions.h"

#include <atomic>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

namespace {

RestrictionMask g_blockingMasks[ActionRestrictions::kKindCount];
std::atomic<bool> g_masksBuilt{false};

}  // namespace

void ActionRestrictions::BuildMaskTableFrom(const DataTable* table)
{
    for (RestrictionMask& mask : g_blockingMasks) {
        mask = RestrictionMask{};
    }
    for (uint32_t i = 0; i < kRowCount; ++i) {
        const DataRow* row = table != nullptr ? table->GetRowAt(i) : nullptr;
        const auto* data = row != nullptr && !row->IsEmpty() ? static_cast<const uint8_t*>(row->GetData()) : nullptr;
        for (uint32_t kind = 0; kind < kKindCount; ++kind) {
            // The kind's byte follows the row's 4-byte key.
            if (data == nullptr || data[4 + kind] == 0) {
                g_blockingMasks[kind].Set(i, true);
            }
        }
    }
    g_masksBuilt.store(true, std::memory_order_release);
}

void ActionRestrictions::BuildMaskTable()
{
    if (g_masksBuilt.load(std::memory_order_acquire)) {
        return;
    }
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kTableId) : nullptr;
    BuildMaskTableFrom(table != nullptr && table->IsUsable() ? table : nullptr);
}

bool ActionRestrictions::Allows(const RestrictionMask& mask, uint32_t kind)
{
    if (kind >= kKindCount) {
        return false;
    }
    const RestrictionMask& blocking = g_blockingMasks[kind];
    return ((mask.words[0] & blocking.words[0]) | (mask.words[1] & blocking.words[1])) == 0;
}

const RestrictionMask& ActionRestrictions::BlockingMask(uint32_t kind)
{
    static const RestrictionMask kNone;
    return kind < kKindCount ? g_blockingMasks[kind] : kNone;
}
