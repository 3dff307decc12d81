#pragma once
// MovementLock: a block of movement restriction bits with a priority test. The character keeps
// one for its ground movement and one (the same two words) in its vertical-motion record. A plain
// record; main thread.
#include <cstdint>

struct DataRow;
class MovementLockOwner;

// Inputs of the action-value lookup that belong to the character's state (the current
// parameter record and its sub-record).
struct MovementActionParams {
    static constexpr uint32_t kFlagAlternateValue = 1u << 1;
    static constexpr uint32_t kSubFlagsSkippingTest = 0x4 | 0x8;

    uint32_t flags = 0;
    uint32_t subRecordFlags = 0;
    bool subRecordPasses = false;  // the sub-record's own test
};

struct MovementLock {
    // Block bits.
    static constexpr uint32_t kBlockOn = 1u << 0;
    static constexpr uint32_t kBlockForced = 1u << 1;
    static constexpr uint32_t kBlockBitCount = 10;
    static constexpr uint32_t kBlockMask = (1u << kBlockBitCount) - 1;
    static constexpr uint32_t kAllowBitCount = 5;
    static constexpr uint32_t kAllowMask = (1u << kAllowBitCount) - 1;

    // Float column of the movement row reloaded into `value` when the lock is switched off.
    static constexpr uint32_t kColumnValue = 55;
    // Data table of the action values.
    static constexpr uint32_t kActionValueTable = 713;

    const DataRow* row = nullptr;        // the character's movement row (data table 42)
    MovementLockOwner* owner = nullptr;  // the character component that holds the lock
    float value = 0.0f;
    uint32_t block = 0;  // 10 bits: bit 0 lock on, bit 1 lock forced, bits 2 to 9 set by callers
    uint32_t allow = 0;  // 5 bits

    // Switches the lock; switching a lock that is on off first reloads `value` from the row.
    void SetEnabled(bool enable, bool force);
    // Sets or clears one block bit and returns the new block word; a bit above 9 changes
    // nothing.
    uint32_t SetBlockBit(uint32_t bit, bool on);
    // The priority walk over the block and allow bits: the first set bit decides (an allow bit
    // gives true, a block bit false); no bit set gives true.
    bool IsAllowed() const;
    // The owner's unarmed flag is set and its weapon is not drawn.
    bool IsFlaggedUnarmed() const;
    // The value of the action chosen by kind (1: column 39, 2: column 38) or id (0: column 46
    // when unarmed, else 37) from data table 713; 0 when that row is missing.
    float GetActionValue(const MovementActionParams& params, int32_t kind, uint32_t actionId) const;
};
