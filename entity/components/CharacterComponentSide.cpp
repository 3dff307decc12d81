#include "entity/components/CharacterComponentSide.h"

#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "story/TimelineRowRequest.h"

namespace {

// The character's control flags that a revival clears: bits 32, 38, 39 and 40.
constexpr uint64_t kRevivalClearedFlags = 0x1C100000000ull;
// Control flag 0x8000 holds the character's collision off (reason 4) until battle is drawn.
constexpr uint64_t kCollisionHeldFlag = 0x8000;
constexpr uint32_t kCollisionHeldReason = 4;
// Timeline mode of the chain on leaving battle, and the battle timeline request.
constexpr int32_t kBattleLeftTimelineMode = 3;
constexpr uint32_t kBattleTimelineRow = 4;
constexpr int32_t kBattleTimelineMode = 3;

}  // namespace

void CharacterComponentSide::PublishBattleParameters(Entity& entity, BattleParameters* parameters) const
{
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->PublishBattleParameters(parameters);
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

bool CharacterComponentSide::CanPerformInChain(Entity& entity, uint32_t kind) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    return character == nullptr || character->CanPerformInChain(kind);
}

bool CharacterComponentSide::IsFalling(Entity& entity) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    return character != nullptr && character->IsFalling(false);
}

bool CharacterComponentSide::GetHeightAboveGroundProbe(Entity& entity, float* height) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    if (character == nullptr || character->groundHit.sector == nullptr) {
        return false;
    }
    *height = character->GetHeightAboveGround();
    return true;
}

bool CharacterComponentSide::HasControlModeRow(Entity& entity) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    return character != nullptr && character->controlModeRow != nullptr;
}

void CharacterComponentSide::SetInBattle(Entity& entity, bool on) const
{
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        uint32_t& flags = character->movement.flags;
        flags = on ? (flags | MovementParameters::kAlternateAcceleration) : (flags & ~MovementParameters::kAlternateAcceleration);
    }
}

void CharacterComponentSide::OnBattleLeft(Entity& entity) const
{
    if (CharacterComponent* character = entity.GetCharacterComponent()) {
        character->SetTimelineModeOnChain(kBattleLeftTimelineMode);
    }
}

void CharacterComponentSide::OnBattleDrawn(Entity& entity) const
{
    CharacterComponent* character = entity.GetCharacterComponent();
    if (character == nullptr) {
        return;
    }
    (void)character->ApplyTimelineRowOnChain(TimelineRowRequest{kBattleTimelineRow, kBattleTimelineMode});
    if ((character->flags & kCollisionHeldFlag) != 0) {
        character->flags &= ~kCollisionHeldFlag;
        character->collisionDisableReasons &= ~(1u << kCollisionHeldReason);
    }
}

CharacterSlotBlock* CharacterComponentSide::GetSlotBlock(Entity& entity) const
{
    CharacterComponent* character = entity.GetCharacterComponent();
    return character != nullptr ? &character->slots : nullptr;
}

uint64_t CharacterComponentSide::GetControlFlags(Entity& entity) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    return character != nullptr ? character->flags : 0;
}

bool CharacterComponentSide::IsReadyForCommand(Entity& entity, bool flagOnly) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    return character != nullptr && character->IsReadyForCommand(flagOnly);
}

bool CharacterComponentSide::CanPerformKind12(Entity& entity) const
{
    const CharacterComponent* character = entity.GetCharacterComponent();
    return character != nullptr && character->CanPerformKind12();
}

const CharacterComponentSide& CharacterComponentSide::Get()
{
    static const CharacterComponentSide side;
    return side;
}
