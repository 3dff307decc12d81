#include "entity/components/CharacterComponentSide.h"

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"

namespace {

// The character's control flags that a revival clears: bits 32, 38, 39 and 40.
constexpr uint64_t kRevivalClearedFlags = 0x1C100000000ull;

}  // namespace

void CharacterComponentSide::PublishBattleParameters(Entity& entity, BattleParameters* parameters) const
{
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->battleParameters = parameters;
    }
}

void CharacterComponentSide::SetHitVolumeFlag(Entity& entity, bool on, uint32_t bit) const
{
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->SetHitVolumeFlag(on, bit);
    }
}

void CharacterComponentSide::ResetForRevival(Entity& entity) const
{
    if (auto* body = entity.Get<CharacterBodyComponent>()) {
        body->AdjustHitVolumeDisable(false);
    }
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->flags &= ~kRevivalClearedFlags;
    }
}

void CharacterComponentSide::SetModeValue(Entity& entity, int32_t value, bool quiet) const
{
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->modeValue = value;
        character->modeValueApplied = quiet ? 0 : 1;
    }
}

void CharacterComponentSide::SetControlFlag(Entity& entity, uint32_t bit, bool on) const
{
    CharacterComponent* character = entity.GetCharacterComponent();
    if (character == nullptr || bit >= 64) {
        return;
    }
    const uint64_t mask = uint64_t(1) << bit;
    character->flags = on ? (character->flags | mask) : (character->flags & ~mask);
}

uint32_t CharacterComponentSide::GetGroundContactCount(Entity& entity) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    return character != nullptr ? static_cast<uint32_t>(character->footContactCount) : 0;
}

const CharacterComponentSide& CharacterComponentSide::Get()
{
    static const CharacterComponentSide side;
    return side;
}
