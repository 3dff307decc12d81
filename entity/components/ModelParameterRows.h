#pragma once
// Model-parameter rows (data table 321): the look a row gives an entity's model, at once or
// as timed fades of a character's fade pool. Main thread.
#include <cstdint>

class DataTable;
class ModelParameterFadePool;
struct DataRow;

// The kinds of model-parameter fades a slot's row replaces: 0 to 7 and 10 to 13.
constexpr uint32_t kSlotParameterFadeKinds = 0x3CFFu;

// The row's channels land in the named part of the entity's model (nothing without the entity
// or its model). With a blend time above 0 and a pool, every channel the row sets (columns of
// 0 or more) also runs a fade of its kind over the blend time in the pool (a full pool drops
// it); the model holds the row's values from the start.
void ApplyModelParameterRow(uint32_t entityId, const DataRow& row, const DataTable& table, float blendTime,
                            ModelParameterFadePool* pool);
