#include "entity/actor/MovementLock.h"

#include "entity/actor/MovementLockOwner.h"
#include "entity/core/OriginRows.h"

namespace {

// One step of the priority walk: a block or an allow bit.
struct LockPriority {
    bool isAllow;
    uint8_t bit;
};

constexpr LockPriority kLockPriorities[] = {
    {false, 8}, {false, 7}, {true, 0}, {false, 0}, {true, 1}, {true, 2}, {true, 3}, {false, 6},
    {true, 4},  {false, 1}, {false, 2}, {false, 3}, {false, 4}, {false, 5}, {false, 9},
};

}  // namespace

void MovementLock::SetEnabled(bool enable, bool force)
{
    if ((block & kBlockOn) != 0 && !enable) {
        value = RowFloat(row, kColumnValue);
    }
    block = (block & ~(kBlockOn | kBlockForced)) | (enable ? kBlockOn : 0u) | (enable && force ? kBlockForced : 0u);
    if (owner != nullptr) {
        owner->SetMovementLockFlag(enable);
    }
}

uint32_t MovementLock::SetBlockBit(uint32_t bit, bool on)
{
    if (bit >= kBlockBitCount) {
        return block;
    }
    block = on ? (block | (1u << bit)) : (block & ~(1u << bit));
    return block;
}

bool MovementLock::IsAllowed() const
{
    for (const LockPriority& entry : kLockPriorities) {
        const uint32_t word = entry.isAllow ? allow : block;
        if ((word & (1u << entry.bit)) != 0) {
            return entry.isAllow;
        }
    }
    return true;
}

bool MovementLock::IsFlaggedUnarmed() const
{
    if (owner == nullptr || !owner->IsUnarmedFlagSet()) {
        return false;
    }
    const int32_t mode = owner->GetWeaponMode();
    return mode != 2 && mode != 3;
}

float MovementLock::GetActionValue(const MovementActionParams& params, int32_t kind, uint32_t actionId) const
{
    uint32_t id;
    if (kind == 1) {
        id = RowWord(row, 39);
    } else if (kind == 2) {
        id = RowWord(row, 38);
    } else if (actionId != 0) {
        id = actionId;
    } else {
        id = RowWord(row, IsFlaggedUnarmed() ? 46 : 37);
    }
    const DataRow* action = FindTableRow(kActionValueTable, id);
    if (action == nullptr) {
        return 0.0f;
    }
    if ((params.flags & MovementActionParams::kFlagAlternateValue) != 0) {
        return RowFloat(action, 7);
    }
    if ((params.subRecordFlags & MovementActionParams::kSubFlagsSkippingTest) == 0 && params.subRecordPasses) {
        return RowFloat(action, 6);
    }
    return RowFloat(action, 5);
}
