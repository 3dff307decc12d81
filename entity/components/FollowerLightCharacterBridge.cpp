#include "entity/components/FollowerLightCharacterBridge.h"

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"

void FollowerLightCharacterBridge::PlayAction(Entity& character, uint32_t actionId, float blendTime) const
{
    if (CharacterComponent* component = character.GetCharacterComponent()) {
        component->PlayActionWithBlend(actionId, blendTime, nullptr);
    }
}

void FollowerLightCharacterBridge::SetActionRestriction(Entity& character, uint32_t bit, bool on) const
{
    if (CharacterComponent* component = character.GetCharacterComponent()) {
        component->actionRestrictions.Set(bit, on);
    }
}

void FollowerLightCharacterBridge::HoldDeceleration(Entity& character, float seconds) const
{
    if (CharacterComponent* component = character.GetCharacterComponent()) {
        component->movement.decelerationTimeOverride = seconds;
        component->movement.flags |= MovementParameters::kDropDecelerationOverrideOnRelease;
    }
}

float FollowerLightCharacterBridge::GetSpeed(const Entity& character) const
{
    const auto* body = character.Get<CharacterBodyComponent>();
    return body != nullptr ? body->velocity.Length() : 0.0f;
}

void FollowerLightCharacterBridge::BindCollisionBody(Entity& entity, CharacterProxy* proxy) const
{
    if (auto* body = entity.Get<CharacterBodyComponent>()) {
        body->BindCollisionBody(proxy);
    }
}

void FollowerLightCharacterBridge::PlaceBody(Entity& entity, const WorldPosition& position) const
{
    if (auto* body = entity.Get<CharacterBodyComponent>()) {
        body->targetPosition = position;
        body->placedThisFrame = 1;
    }
}

const FollowerLightCharacterBridge& FollowerLightCharacterBridge::Get()
{
    static const FollowerLightCharacterBridge bridge;
    return bridge;
}
