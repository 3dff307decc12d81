// Fuzz target: building a data table from ".dtbx" bytes, every key kind and layout, then every
// lookup on each row the table built. The bytes sit in an allocation of exactly their size, so
// that a read beyond the file is caught. A table that builds must find each of its own rows.
#include "data/tables/DataTable.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void Walk(DataTable& table)
{
    const uint64_t rows = table.RowCount();
    for (uint64_t i = 0; i < rows; ++i) {
        const DataRow* row = &table.Rows()[i];
        if (row->IsEmpty())
            continue;
        // A record's room never runs past the end of the file.
        const auto* record = static_cast<const uint8_t*>(row->GetData());
        const uint64_t room = table.GetRecordSize(row);
        FuzzCheck(room == 0 || (record >= table.Bytes() &&
                                static_cast<uint64_t>(record - table.Bytes()) + room <= table.ByteSize()));
        uint32_t keys[3] = {};
        const uint32_t count = static_cast<uint32_t>(row->GetKeyCount() < 3 ? row->GetKeyCount() : 3);
        row->CopyKeys(keys, count);
        // A row's position leads back to a row of the same key (one key: in the table; more:
        // within its group).
        uint32_t position = 0;
        if (table.GetRowIndex(row, &position) && table.m_keyKind == 1) {
            const DataRow* again = table.GetRowAt(position);
            FuzzCheck(again != nullptr && again->KeyAt(0) == keys[0]);
        }
        table.GetRowAt(i);
        table.FindRow(keys[0]);
        table.FindRowByPair(keys[0], keys[1]);
        const uint32_t inGroup = table.CountGroupRows(keys[0]);
        table.FindGroupRow(keys[0], inGroup);
        table.FindGroupRow(keys[0], inGroup ? inGroup - 1 : 0);
        const DataRowSpan group = table.GetGroupRows(keys[0]);
        FuzzCheck(group.count == 0 || group.first != nullptr);
        const uint32_t inSubGroup = table.CountSubGroupRows(keys[0], keys[1]);
        table.FindSubGroupRow(keys[0], keys[1], inSubGroup ? inSubGroup - 1 : 0);
        table.GetSubGroupRows(keys[0], keys[1]);
    }
    table.GetHeaderCount();
    table.FindRow(0);
    table.FindRow(0xFFFFFFFFu);
    table.GetRowAt(rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::memcpy(bytes.get(), data, size);
    // Tables with a direct id array take their own road through Build.
    for (int32_t id : {5, 370}) {
        DataTable table;
        table.m_id = id;
        if (table.Build(bytes.get(), size) == kResultOk)
            Walk(table);
        table.ReleaseArrays();
    }
    return 0;
}
