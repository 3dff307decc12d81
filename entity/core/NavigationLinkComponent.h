#pragma once
// NavigationLinkComponent (type 20): so far only the flag byte that a scene controller sets while
// it keeps the object's link in use (1) and clears when it lets go; the navigation subsystem fills
// in the rest. Main thread.
#include <cstdint>

#include "entity/core/Component.h"

class NavigationLinkComponent final : public TypedComponent<NavigationLinkComponent> {
public:
    uint8_t sceneFlag = 0;
};
