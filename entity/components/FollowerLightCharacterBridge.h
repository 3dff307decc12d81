#pragma once
// FollowerLightCharacterBridge: the character components' answer to what the follower light asks
// of its owner (actions, restrictions, movement, speed) and of its companion's body (collision
// body, direct placement). Installed by RegisterCharacterComponentClasses. Main thread.
#include "entity/core/FollowerLightCharacterCalls.h"

class FollowerLightCharacterBridge final : public FollowerLightCharacterCalls {
public:
    void PlayAction(Entity& character, uint32_t actionId, float blendTime) const override;
    void SetActionRestriction(Entity& character, uint32_t bit, bool on) const override;
    void HoldDeceleration(Entity& character, float seconds) const override;
    float GetSpeed(const Entity& character) const override;
    void BindCollisionBody(Entity& entity, CharacterProxy* proxy) const override;
    void PlaceBody(Entity& entity, const WorldPosition& position) const override;

    // The one instance the registration installs.
    static const FollowerLightCharacterBridge& Get();
};
