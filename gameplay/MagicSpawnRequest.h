#pragma once
// MagicSpawnRequest: what a new magic needs from the one who casts it: where it starts and how it
// is turned, the caster's weapon stats, which magic and variant, the caster, the magic entity to
// own it (0: a new one), the casting battle action's variant and step, and its options. A plain
// record, usually on the caller's stack; the magic manager keeps copies of waiting requests.
#include <cstdint>

#include "gameplay/WeaponStats.h"
#include "platform/core/Quaternion.h"
#include "platform/scene/WorldPosition.h"

struct MagicSpawnRequest {
    WorldPosition position;
    WeaponStats weaponStats;
    Quaternion rotation;
    uint32_t sourceEntityId = 0;
    uint32_t ownerEntityId = 0;
    int32_t actionVariant = 0;
    int32_t actionStep = 0;
    int32_t magicId = 0;
    int32_t variant = 0;
    uint8_t useSourceTimeScale = 0;
    uint8_t effectsUseSourceTimeScale = 0;
    uint8_t casterAirborne = 0;
    uint8_t effectsUseOwnerTimeScale = 0;
};
