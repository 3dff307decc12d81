#include "entity/character/CharacterRigSet.h"

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/OriginRows.h"

namespace {

constexpr uint32_t kRigSetTable = 486;
constexpr uint32_t kRigPartTable = 485;

}  // namespace

bool CharacterRigSet::Read(uint32_t rigSetRowId, const void* out[kRecords])
{
    for (uint32_t i = 0; i < kRecords; ++i) {
        out[i] = nullptr;
    }
    const DataTable* table = FindUsableTable(kRigSetTable);
    const DataRow* row = FindTableRow(kRigSetTable, rigSetRowId);
    if (table == nullptr || row == nullptr || row->GetData() == nullptr) {
        return false;
    }
    out[0] = row->GetData();
    const uint32_t listAt[2] = {120, 128};
    for (uint32_t list = 0; list < 2; ++list) {
        const DataRowList ids = row->GetList(listAt[list], 4, *table);
        for (uint32_t i = 0; i < ids.count && i < kPerList; ++i) {
            const DataRow* part = FindTableRow(kRigPartTable, ids.WordAt(i));
            if (part == nullptr || part->GetData() == nullptr) {
                return false;
            }
            out[1 + list * kPerList + i] = part->GetData();
        }
    }
    return true;
}
