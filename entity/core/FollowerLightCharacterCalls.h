#pragma once
// FollowerLightCharacterCalls: what the follower light asks of the character components of its
// owner and of its companion. Those components live in a library above the entity core; it
// installs the one implementation at start-up (SetFollowerLightCharacterCalls). Without it, or for
// an entity without the component asked for, the call does nothing and the light's sequence still
// runs. Main thread.
#include <cstdint>

class CharacterProxy;
class Entity;
struct WorldPosition;

class FollowerLightCharacterCalls {
public:
    virtual ~FollowerLightCharacterCalls() = default;
    // The character plays the action with the blend time.
    virtual void PlayAction(Entity& character, uint32_t actionId, float blendTime) const = 0;
    // Sets or clears one bit of the character's action restrictions.
    virtual void SetActionRestriction(Entity& character, uint32_t bit, bool on) const = 0;
    // The character's movement slows down over `seconds` until the stick is released.
    virtual void HoldDeceleration(Entity& character, float seconds) const = 0;
    // The length of the character's velocity (0 without a body).
    virtual float GetSpeed(const Entity& character) const = 0;
    // The entity's body takes the proxy as its collision body.
    virtual void BindCollisionBody(Entity& entity, CharacterProxy* proxy) const = 0;
    // The entity's body is put at `position` directly, without movement.
    virtual void PlaceBody(Entity& entity, const WorldPosition& position) const = 0;
};

// Installs the implementation (null removes it); the caller keeps it alive while installed.
void SetFollowerLightCharacterCalls(const FollowerLightCharacterCalls* calls);
const FollowerLightCharacterCalls* GetFollowerLightCharacterCalls();
