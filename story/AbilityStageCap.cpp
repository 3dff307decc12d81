#include "story/AbilityStageCap.h"

#include <algorithm>

#include "gameplay/AbilityLevels.h"
#include "gameplay/EquippedItems.h"
#include "story/StageModeSystem.h"

namespace {

// The accessory's row may let the stage mode decide instead (its byte 109 is 0 and the player's
// status row has byte 216 set). The player's status component is not reachable from here yet,
// so the accessory always decides.
bool StageModeDecidesOverTheItem()
{
    return false;
}

}  // namespace

uint32_t AbilityStageCap::GetCap()
{
    const uint32_t level = GetAbilityLevel(g_abilityLevels, kStagedAbility);
    if (level == 0) {
        return 0;
    }
    if (IsItemEquipped(kCapItem) && !StageModeDecidesOverTheItem()) {
        return level >= 2 ? 6 : 3;
    }
    if (g_stageModeSystem != nullptr && g_stageModeSystem->AreParametersOn()) {
        const int32_t cap = g_stageModeSystem->GetParameterValue(kStageParameterKind, level >= 2 ? 2 : 1);
        return cap > 0 ? static_cast<uint32_t>(cap) : 0;
    }
    return std::min(level, 2u);
}

bool AbilityStageCap::CanRaise() const
{
    return (flags & kFlagCapped) == 0 && stage < GetCap();
}
