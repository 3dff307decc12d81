#pragma once
// ActionRestrictions: which of the 30 action kinds a character's 128-bit restriction mask lets
// start. Each kind has a blocking mask built once per process from data table 261: bit i of kind
// j's mask is set when byte j of row i (0 to 65, after the row's key) is 0; a missing row blocks
// every kind. A kind may start when the character's mask and the kind's blocking mask share no
// bit. The table is built on the main thread before characters ask; reads are then lock-free.
#include <cstdint>

class DataTable;

struct RestrictionMask {
    uint64_t words[2] = {0, 0};

    void Set(uint32_t bit, bool on)
    {
        if (bit < 128) {
            const uint64_t b = uint64_t(1) << (bit % 64);
            words[bit / 64] = on ? (words[bit / 64] | b) : (words[bit / 64] & ~b);
        }
    }
    bool Test(uint32_t bit) const { return bit < 128 && ((words[bit / 64] >> (bit % 64)) & 1) != 0; }
};

class ActionRestrictions {
public:
    static constexpr uint32_t kKindCount = 30;
    static constexpr uint32_t kRowCount = 66;
    static constexpr uint32_t kTableId = 261;

    // Builds the blocking masks from the loaded table 261 (every kind blocked by every row when
    // the table is missing). Once per process; later calls change nothing.
    static void BuildMaskTable();
    // The same from a given table (null: missing), always rebuilding.
    static void BuildMaskTableFrom(const DataTable* table);
    // True when `mask` blocks none of kind's bits; kinds past 29 are never allowed.
    static bool Allows(const RestrictionMask& mask, uint32_t kind);
    static const RestrictionMask& BlockingMask(uint32_t kind);
};
