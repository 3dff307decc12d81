#pragma once
// AbilityStageCap: how far a staged ability (ability 10) may be raised. The cap follows the
// ability's learned level, an equipped accessory (item 100614) and, in the stage mode, the
// stage's parameters. A plain record of the stage being raised; main thread.
#include <cstdint>

struct AbilityStageCap {
    static constexpr uint32_t kFlagCapped = 1u << 5;
    static constexpr uint32_t kStagedAbility = 10;
    static constexpr uint32_t kCapItem = 100614;
    static constexpr uint32_t kItemTable = 370;
    static constexpr uint32_t kStageParameterKind = 9;

    uint32_t flags = 0;
    uint8_t stage = 0;

    // The current stage is below the cap and the record is not capped.
    bool CanRaise() const;
    // The cap now.
    static uint32_t GetCap();
};
