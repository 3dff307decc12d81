#pragma once
// StatusEffectRequest: a status to apply to a character together with the snapshot of whoever
// applies it: the applier's weapon stats, the caller's value, the status id (a row of data table
// 115), a word the caller passes along, the seconds the status lasts (0 or less: until it is
// removed) and whether the applier's bonuses are left out. A plain value.
#include <cstdint>

#include "gameplay/WeaponStats.h"

struct StatusEffectRequest {
    WeaponStats applier;
    uint32_t callerValue = 0;
    uint32_t statusId = 0;
    uint32_t word = 0;
    float duration = 0.0f;
    uint8_t noBonus = 0;
};
