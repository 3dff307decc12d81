#pragma once
// Row lookups of the item table (95) and the equipment table (370). Callers route ids below
// 100000 to FindItemRow and ids 100000..199999 to FindEquipmentRow; the lookups do not test the
// range. The table is asked of the current data-table manager on every call (one hash lookup),
// so a table of a manager that has been destroyed is never read.
#include <cstdint>

struct DataRow;

constexpr uint32_t kItemTableId = 95;
constexpr uint32_t kEquipmentTableId = 370;

// The row of `id`, or null (id 0, no manager, no such table or row).
const DataRow* FindItemRow(uint32_t id);
const DataRow* FindEquipmentRow(uint32_t id);
