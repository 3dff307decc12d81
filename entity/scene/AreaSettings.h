#pragma once
// Map area settings by a row of table 864: a graphics parameter set and, in two halves, placed-
// object groups to enable and to disable (each half at most 6 groups, its enable list first). A
// switch to another row adds the new set (or removes the area's sets), re-enables what the old row
// disabled and the new row does not name, and applies what changed; a clear undoes the current
// row. Main thread only.
#include <cstdint>

struct DataRow;

struct AreaSettingsState {
    static constexpr uint32_t kPairCount = 12;
    static constexpr uint32_t kHalf = 6;
    struct Pair {
        int32_t groupId = 0;
        uint8_t enabled = 0;
    };
    Pair pairs[kPairCount];
    int32_t graphicsSetId = 0;
};

AreaSettingsState DecodeAreaSettings(const DataRow* row);
// `current` is the row in force (null: none); it becomes the new row.
void SwitchAreaSettings(const DataRow*& current, uint32_t newRowId);
void ClearAreaSettings(const DataRow*& current);
