#pragma once
// Row lookups and field reads shared by the game-side services. The table is asked of the
// current data-table manager on every call, so a table of a destroyed manager is never read.
// A missing manager, table or row answers null; field reads of a null row answer 0.
#include <cstdint>

struct DataRow;

// The row of `tableId` keyed `id` (null for id 0).
const DataRow* FindServiceRow(uint32_t tableId, uint32_t id);
// The row keyed (id, subId).
const DataRow* FindServiceRowByPair(uint32_t tableId, uint32_t id, uint32_t subId);
// The row of a three-key table keyed (id, subId, third).
const DataRow* FindServiceRowByTriple(uint32_t tableId, uint32_t id, uint32_t subId, uint32_t third);

// 32-bit word `index` of the row's data record.
uint32_t ServiceRowWord(const DataRow* row, uint32_t index);
float ServiceRowFloat(const DataRow* row, uint32_t index);
// The byte at `offset` of the row's data record.
uint8_t ServiceRowByte(const DataRow* row, uint32_t offset);
