#include <cmath>

#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "gameplay/BattleParameters.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

constexpr uint32_t kCancelKindCount = 16;
constexpr uint32_t kMaxParentLevels = 8;
// Restriction bit 1 also keeps interactions to characters whose row allows them anyway.
constexpr uint32_t kInteractionRestrictionBit = 1;
constexpr uint32_t kInteractionFeatureBit = 63;
// Byte offsets in the character row (data table 26) and the control-mode row (data table 458).
constexpr uint32_t kRowInteractionAllowed = 219;
constexpr uint32_t kRowInteractionWhileRestricted = 217;
constexpr uint32_t kControlModeOverridesCancel = 20;

}  // namespace

CharacterComponent* FindCharacterComponent(EntityId id)
{
    if (id == 0 || g_entityManager == nullptr) {
        return nullptr;
    }
    return ComponentAs<CharacterComponent>(g_entityManager->FindComponent(g_componentTypeIndex<CharacterComponent>, id));
}

bool CharacterComponent::CanPerformInChain(uint32_t kind) const
{
    // Every character along the parent chain must allow the kind. The chain is data, so a loop
    // or a runaway depth ends the walk instead of recursing for ever.
    const CharacterComponent* visited[kMaxParentLevels + 1] = {this};
    uint32_t count = 1;
    const CharacterComponent* current = this;
    while (count <= kMaxParentLevels) {
        const CharacterComponent* parent = FindCharacterComponent(current->parentCharacterId);
        if (parent == nullptr) {
            break;
        }
        bool seen = false;
        for (uint32_t i = 0; i < count; ++i) {
            seen = seen || visited[i] == parent;
        }
        if (seen) {
            break;
        }
        if (!ActionRestrictions::Allows(parent->actionRestrictions, kind)) {
            return false;
        }
        visited[count++] = parent;
        current = parent;
    }
    return ActionRestrictions::Allows(actionRestrictions, kind);
}

bool CharacterComponent::IsCancelKindAllowed(uint32_t kind) const
{
    // The range is checked before anything is indexed by the kind.
    if (kind >= kCancelKindCount) {
        return false;
    }
    if (controlModeRow != nullptr && RowByte(controlModeRow, kControlModeOverridesCancel) != 0) {
        return static_cast<int8_t>(cancelKindBytes[kind]) > 0;
    }
    if (((disabledCancelKinds >> kind) & 1) != 0) {
        return false;
    }
    if (g_playerController == nullptr || !IsPartyLeaderId(entityId)) {
        return true;
    }
    const CharacterTimelinePlayer* player = GetTimelinePlayer();
    return player != nullptr && player->AllowsCancelKind(kind);
}

void CharacterComponent::SetCancelKindDisabled(uint32_t kind, bool on)
{
    if (kind >= kCancelKindCount) {
        return;
    }
    const uint32_t bit = 1u << kind;
    disabledCancelKinds = on ? (disabledCancelKinds | bit) : (disabledCancelKinds & ~bit);
}

bool CharacterComponent::CanAct() const
{
    return AllowsActionKind(1) && IsGameFeatureAllowed(2) && IsCancelKindAllowed(10);
}

bool CharacterComponent::CanActInChain() const
{
    return CanPerformInChain(1) && IsGameFeatureAllowed(2) && IsCancelKindAllowed(1);
}

bool CharacterComponent::CanTurnAct(const float* targetYaw) const
{
    if (!AllowsActionKind(1) || !IsGameFeatureAllowed(2)) {
        return false;
    }
    if (targetYaw != nullptr && (flags & kTurnToleranceActive) != 0 &&
        std::fabs(WrapAngle(*targetYaw - facing.GetCurrentYaw())) < turnTolerance) {
        return false;
    }
    return IsCancelKindAllowed(7);
}

bool CharacterComponent::CanStartKind6() const
{
    return AllowsActionKind(6) && IsGameFeatureAllowed(7) && IsCancelKindAllowed(9) && movementLock.value <= 0.0f;
}

bool CharacterComponent::CanPerformKind6() const
{
    return AllowsActionKind(6) && IsGameFeatureAllowed(7);
}

bool CharacterComponent::CanPerformKind12() const
{
    return AllowsActionKind(12) && IsGameFeatureAllowed(12);
}

bool CharacterComponent::CanStartInteraction(bool refuseWhileAirborne) const
{
    const DataRow* row = (flags & kCharacterRowValid) != 0 ? characterRow : nullptr;
    if (row != nullptr && RowByte(row, kRowInteractionAllowed) == 0) {
        return false;
    }
    if (actionRestrictions.Test(kInteractionRestrictionBit) &&
        (row == nullptr || RowByte(row, kRowInteractionWhileRestricted) == 0)) {
        return false;
    }
    if (!AllowsActionKind(8) || !CanAct()) {
        return false;
    }
    if (refuseWhileAirborne && IsAirborne()) {
        return false;
    }
    return g_featureRestrictions == nullptr || !g_featureRestrictions->IsRestrictionSet(kInteractionFeatureBit);
}

bool CharacterComponent::CanStartBattleAction(uint32_t) const
{
    Entity* entity = selfEntity != nullptr ? selfEntity : GetEntity();
    const ActionRequestComponent* requests =
        entity != nullptr ? ComponentAs<ActionRequestComponent>(entity->GetComponent(g_componentTypeIndex<ActionRequestComponent>))
                          : nullptr;
    if (requests != nullptr && requests->HasPendingRequest()) {
        return false;
    }
    // The battle-action controller's own start test comes with the character states; until
    // then a controller refuses nothing.
    return true;
}

bool CharacterComponent::IsReadyForCommand(bool flagOnly) const
{
    if (g_playerController != nullptr) {
        if (IsPartyLeaderId(entityId)) {
            return CanAct();
        }
        if (IsControlledCharacterId(entityId)) {
            const CharacterComponent* leader =
                g_partySystem != nullptr ? FindCharacterComponent(g_partySystem->GetLeaderId()) : nullptr;
            return leader != nullptr && leader != this && leader->IsReadyForCommand(flagOnly);
        }
    }
    // Other characters answer from their AI combat component, which they do not have yet.
    return false;
}

bool CharacterComponent::CanUseLedgeActions() const
{
    // A status 39 with a value forbids ledge actions; without the status they are allowed.
    return CanPerformInChain(kLedgeActionKind) && (flags & kCharacterRowValid) != 0 && battleParameters != nullptr &&
           battleParameters->GetStatusEffectValue(kLedgeBlockingStatus) == 0;
}
