// The combat component's collision part switches, target-point switches and the restriction
// and presentation refreshes.
#include "entity/character/CharacterCombatComponent.h"

#include <cstring>

#include "data/tables/DataRow.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "game/services/TargetPoint.h"
#include "gameplay/EquippedItems.h"
#include "gameplay/PlayerController.h"
#include "physics/AttachedCollisionObject.h"
#include "story/StageModeSystem.h"

namespace combat_parts {

constexpr uint32_t kPartLayer = 0;
constexpr uint32_t kRestrictParts = 23;
constexpr uint32_t kRestrictPoints = 22;
constexpr uint32_t kPointFlagName = 0;
constexpr uint32_t kPointFlagEnabled = 2;
constexpr uint32_t kPointFlagRestricted = 3;
constexpr uint32_t kPointFlagBit7 = 7;
constexpr uint32_t kPointFlagBit8 = 8;
constexpr uint32_t kPointOption = 0x4;
constexpr uint32_t kReadyPointsBit8 = 8;
constexpr uint64_t kControlFlagPointsBlockBattle = 0x4000000;
constexpr uint32_t kStompItem = 100614;
constexpr uint32_t kEquipmentTable = 370;
constexpr float kStompBonusScale = 1.2f;

bool SameName(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return std::strcmp(a, b) == 0;
}

bool IsUnnamed(const char* name)
{
    return name == nullptr || name[0] == '\0';
}

void SetLayer(const CollisionPartEntry& entry, bool enabled)
{
    if (entry.object != nullptr) {
        entry.object->SetLayerEnabled(kPartLayer, enabled);
    }
}

}  // namespace combat_parts

namespace cp = combat_parts;

bool CharacterCombatComponent::BelongsToAttachedObjects(const CollisionPartEntry& entry) const
{
    return m_attached != nullptr && m_attached->HasVolume(entry.object);
}

void CharacterCombatComponent::SetAimPart(const char* name, float halfAngleDegrees, uint32_t a, uint32_t b, bool enabled)
{
    for (CollisionPartEntry& entry : aimParts) {
        if (entry.kind == CollisionPartEntry::kAim && cp::SameName(entry.name, name)) {
            entry.valueB = halfAngleDegrees * 0.5f * 3.14159265f / 180.0f;
            entry.aimValues[0] = a;
            entry.aimValues[1] = b;
            cp::SetLayer(entry, enabled);
            return;
        }
    }
}

bool CharacterCombatComponent::IsTogglePartOn()
{
    for (CollisionPartEntry& entry : specialParts) {
        if (entry.kind == CollisionPartEntry::kToggle) {
            return entry.IsEnabled();
        }
    }
    return false;
}

void CharacterCombatComponent::SelectAlternativePart(const char* name)
{
    for (CollisionPartEntry& entry : specialParts) {
        if (entry.kind == CollisionPartEntry::kNamedAlternative) {
            cp::SetLayer(entry, name != nullptr ? cp::SameName(entry.name, name) : cp::IsUnnamed(entry.name));
        }
    }
}

float CharacterCombatComponent::GetStompScale() const
{
    const Entity* entity = GetEntity();
    if (entity == nullptr || g_playerController == nullptr || entity->GetId() != g_playerController->controlledEntityId) {
        return 1.0f;
    }
    const bool stageBonus = g_stageModeSystem != nullptr && g_stageModeSystem->AreParametersOn();
    if (!stageBonus && !IsItemEquipped(cp::kStompItem)) {
        return 1.0f;
    }
    const DataRow* item = FindTableRow(cp::kEquipmentTable, cp::kStompItem);
    const auto* status = entity->Get<CharacterStatusComponent>();
    if (item != nullptr && RowByte(item, 109) == 0 && status != nullptr && RowByte(status->GetDefinitionRow(), 216) != 0) {
        return 1.0f;
    }
    return cp::kStompBonusScale;
}

void CharacterCombatComponent::SetStompPart(bool enabled)
{
    for (CollisionPartEntry& entry : specialParts) {
        if (entry.kind != CollisionPartEntry::kStomp) {
            continue;
        }
        if (entry.object != nullptr) {
            cp::SetLayer(entry, enabled);
            entry.object->SetScale(GetStompScale());
        }
        return;
    }
}

void CharacterCombatComponent::SetNamedParts(const char* name, uint32_t variant, bool enabled, bool setForced)
{
    auto apply = [&](CollisionPartEntry& entry) {
        if (!BelongsToAttachedObjects(entry) || !cp::SameName(entry.name, name) || (variant != 0 && entry.variant != variant)) {
            return;
        }
        if (setForced) {
            entry.forced = enabled ? 1 : 0;
        }
        SetHideReason(entry, CollisionPartEntry::kReasonNamedSwitch, !enabled);
    };
    for (CollisionPartEntry& entry : primaryParts) {
        apply(entry);
    }
    for (CollisionPartEntry& entry : secondaryParts) {
        apply(entry);
    }
}

void CharacterCombatComponent::SetAttachedPartsReason(uint32_t reason, bool on)
{
    for (CollisionPartEntry& entry : primaryParts) {
        if (BelongsToAttachedObjects(entry)) {
            SetHideReason(entry, reason, on);
        }
    }
    for (CollisionPartEntry& entry : secondaryParts) {
        if (BelongsToAttachedObjects(entry)) {
            SetHideReason(entry, reason, on);
        }
    }
}

void CharacterCombatComponent::SetAttachedParts(bool enabled)
{
    SetAttachedPartsReason(CollisionPartEntry::kReasonNamedSwitch, !enabled);
}

void CharacterCombatComponent::SetBodyParts(bool enabled)
{
    SetAttachedPartsReason(CollisionPartEntry::kReasonBodySwitch, !enabled);
}

void CharacterCombatComponent::SetPresentation(bool battle)
{
    auto apply = [&](CollisionPartEntry& entry) {
        if (!BelongsToAttachedObjects(entry)) {
            return;
        }
        if (entry.polarity == 1) {
            SetHideReason(entry, CollisionPartEntry::kReasonPresentation, battle);
        } else if (entry.polarity == 2) {
            SetHideReason(entry, CollisionPartEntry::kReasonPresentation, !battle);
        }
    };
    for (CollisionPartEntry& entry : primaryParts) {
        apply(entry);
    }
    for (CollisionPartEntry& entry : secondaryParts) {
        apply(entry);
    }
}

void CharacterCombatComponent::SetPointsByName(const char* name, bool enabled)
{
    for (uint32_t i = 0; i < m_targetPointCount; ++i) {
        if (cp::SameName(m_targetPoints[i]->GetPointName(), name)) {
            m_targetPoints[i]->SetFlag(cp::kPointFlagName, enabled);
        }
    }
}

void CharacterCombatComponent::SetPointsEnabled(const char* name, bool all, bool enabled)
{
    for (uint32_t i = 0; i < m_targetPointCount; ++i) {
        if (all || cp::SameName(m_targetPoints[i]->GetPointName(), name)) {
            m_targetPoints[i]->SetFlag(cp::kPointFlagEnabled, enabled);
        }
    }
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    if (character != nullptr && (character->GetControlFlags(*entity) & cp::kControlFlagPointsBlockBattle) != 0) {
        flags = enabled ? (flags & ~kFlagNoBattle) : (flags | kFlagNoBattle);
    }
}

void CharacterCombatComponent::SetPointOption(const char* name, bool all, bool on)
{
    for (uint32_t i = 0; i < m_targetPointCount; ++i) {
        TargetPoint* point = m_targetPoints[i];
        if (all || cp::SameName(point->GetPointName(), name)) {
            point->SetStateBits(on ? (point->GetState() | cp::kPointOption) : (point->GetState() & ~cp::kPointOption));
        }
    }
}

void CharacterCombatComponent::SetPointsBit7(bool enabled)
{
    SetTargetPointFlags(cp::kPointFlagBit7, enabled);
}

void CharacterCombatComponent::SetPointsBit8(bool enabled)
{
    SetTargetPointFlags(cp::kPointFlagBit8, enabled);
    SetReadinessBit(cp::kReadyPointsBit8, enabled);
}

void CharacterCombatComponent::RefreshRestrictions()
{
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    if (character == nullptr) {
        return;
    }
    const bool parts = character->CanPerformInChain(*entity, cp::kRestrictParts);
    if (parts != HasFlag(kFlagRestriction23)) {
        flags ^= kFlagRestriction23;
        SetAttachedPartsReason(CollisionPartEntry::kReasonRestriction23, !parts);
        for (CollisionPartEntry& entry : specialParts) {
            if (entry.kind == CollisionPartEntry::kStance && BelongsToAttachedObjects(entry)) {
                SetHideReason(entry, CollisionPartEntry::kReasonRestriction23, !parts);
            }
        }
    }
    const bool points = character->CanPerformInChain(*entity, cp::kRestrictPoints);
    if (points != HasFlag(kFlagRestriction22)) {
        flags ^= kFlagRestriction22;
        SetTargetPointFlags(cp::kPointFlagRestricted, points);
    }
}

void CharacterCombatComponent::RefreshPresentation()
{
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    if (character == nullptr) {
        return;
    }
    const bool battle = presentationForced == 0 && (character->IsFalling(*entity) || IsBattleStateFlagSet(true));
    const uint32_t wanted = battle ? 2 : 1;
    if (wanted == presentationState) {
        return;
    }
    SetPresentation(battle);
    character->SetPresentation(*entity, battle);
    presentationState = wanted;
}
