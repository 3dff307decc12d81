#pragma once
// CharacterStatusComponent (component type 36): a character's 32-bit state code (7 and 8 are the
// codes of a character on its way out, which the ability component's manager tests before the
// entity is destroyed). Made with the entity; main thread.
#include <cstdint>

#include "entity/core/Component.h"

class CharacterStatusComponent final : public TypedComponent<CharacterStatusComponent> {
public:
    bool IsLeaving() const { return stateCode == 7 || stateCode == 8; }

    int32_t stateCode = 0;
};
