#pragma once
// CharacterRigSet: the records of a rig set row (data table 486) and of the rows of table 485
// its two lists name, handed to a physics character as one feature. Main thread or job.
#include <cstdint>

struct CharacterRigSet {
    static constexpr uint32_t kPerList = 32;
    static constexpr uint32_t kRecords = 1 + 2 * kPerList;

    // out[0] = the rig set record; out[1..32] the records of the first list's rows, out[33..64]
    // those of the second (at most 32 each; the rest stay null). False for id 0, a missing table
    // or row, or a listed row that is missing.
    static bool Read(uint32_t rigSetRowId, const void* out[kRecords]);
};
