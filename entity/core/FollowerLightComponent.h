#pragma once
// FollowerLightComponent (type 47): the settings of the small light companion a player-side
// character can call up; game code reaches it with the id of the player's controlled
// character. Made with its defaults; destroying it destroys its embedded container. Main thread.
#include <cstdint>
#include <vector>

#include "entity/core/Component.h"
#include "platform/scene/WorldPosition.h"

class FollowerLightComponent final : public TypedComponent<FollowerLightComponent> {
public:
    static constexpr uint32_t kSettingCount = 20;

    int32_t companionId = -1;
    WorldPosition placement;
    WorldPosition target;
    uint32_t flags = 0x10000;
    float settings[kSettingCount] = {0.2f, 1.2f, 20.0f, 180.0f, 1.5f, 2.0f, 10.0f, 0.3f, 2.0f, 1.5f,
                                     0.2f, 1.0f, 0.5f, 0.1f, 0.3f, 1.5f, 0.7f, 0.2f, 550.0f, 2500.0f};
    std::vector<uint32_t> container;
};
