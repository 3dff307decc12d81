#pragma once
// AccessPointComponent (type 26): where the player may access an entity. Its enabled byte
// follows the readiness of the entity's combat component (all nine readiness bits set).
// Main thread.
#include <cstdint>

#include "entity/core/Component.h"

class AccessPointComponent final : public TypedComponent<AccessPointComponent> {
public:
    uint8_t enabled = 0;
};
