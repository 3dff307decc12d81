#pragma once
// Reading the data-table rows that script-side objects use: a table by id and the 32-bit words
// and bytes of a row's data record (a missing table or row reads as nothing or zero).
#include <cstdint>

class DataRow;
class DataTable;

DataTable* FindSceneTable(uint32_t id);
int32_t SceneRowInt(const DataRow* row, uint32_t index);
uint8_t SceneRowByte(const DataRow* row, uint32_t offset);
// The signed 16-bit value at byte `offset`.
int16_t SceneRowShort(const DataRow* row, uint32_t offset);
