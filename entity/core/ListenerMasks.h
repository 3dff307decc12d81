#pragma once
// The filter every entity listener and component manager applies: an entity of category c
// (origin kind, 0 to 9) in world w (0 to 3) is heard when bit c of the category mask and bit w
// of the world mask are set. Anything outside those ranges is never heard.
#include <cstdint>

constexpr bool MasksHear(uint32_t categoryMask, uint32_t worldMask, uint32_t category, uint32_t world)
{
    return category < 10 && world < 4 && ((categoryMask >> category) & 1) != 0 && ((worldMask >> world) & 1) != 0;
}
