#pragma once
// IkSolverRoleTables: the role tables of the IK rig's seven solver classes, constant data of the
// program. Each table holds two maps of six role indices (-1 = no role) and a few words of its
// solver class. A solver's lookup answers 0 for a missing (negative) role. Read-only.
#include <cstddef>
#include <cstdint>

struct IkSolverRoleTable {
    static constexpr size_t kMapSize = 6;
    static constexpr size_t kWordCount = 6;

    int32_t firstMap[kMapSize];
    int32_t secondMap[kMapSize];
    int32_t words[kWordCount];  // words the table's class does not use stay 0

    // The role of map entry `slot`: 0 when the entry is negative or the slot beyond the map.
    static constexpr int32_t Lookup(const int32_t (&map)[kMapSize], size_t slot)
    {
        return slot < kMapSize && map[slot] >= 0 ? map[slot] : 0;
    }
};

constexpr size_t kIkSolverRoleTableCount = 7;

// Tables 1 to 7 (index 0 to 6), in the order of the solver classes.
extern const IkSolverRoleTable kIkSolverRoleTables[kIkSolverRoleTableCount];
