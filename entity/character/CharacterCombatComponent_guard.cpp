// The combat component's hit results: guard, parry, counters and reaction stances.
#include "entity/character/CharacterCombatComponent.h"

#include <cmath>
#include <cstring>

#include "data/tables/DataRow.h"
#include "entity/character/CharacterAiSide.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CombatLookups.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "entity/util/XorShift128.h"
#include "gameplay/AttackVolume.h"
#include "gameplay/BattleActionRequest.h"
#include "gameplay/PlayerController.h"
#include "story/PlayStatistics.h"

namespace combat_guard {

constexpr uint32_t kGuardProfileTable = 899;
constexpr uint32_t kGuardPropertyTable = 697;
constexpr uint32_t kReactionTable = 282;
constexpr uint32_t kConditionStance = 5;
constexpr uint32_t kStanceReason = 1;
constexpr uint32_t kStanceCatch = 9;
constexpr uint32_t kStancePlayerTest = 10;
constexpr uint32_t kStanceCounter = 11;
constexpr uint32_t kStanceEight = 8;
constexpr uint32_t kCatchAttackKind = 3;
constexpr uint8_t kMaxGuardBreaks = 10;
constexpr uint32_t kCounterAction = 2047;
constexpr uint32_t kStatusNoCounterA = 11;
constexpr uint32_t kStatusNoCounterB = 26;
constexpr uint32_t kChainCounter = PlayStatistics::kChainStepCounter;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// The attack's guard property (data table 697).
struct GuardProperty {
    bool pierce = false;
    bool parryable = false;
    bool unblockable = false;
};

GuardProperty GuardPropertyOf(const AttackVolume& attack)
{
    const DataRow* row = FindTableRow(kGuardPropertyTable, RowWord(attack.data.GetRow(), 156 / 4));
    return GuardProperty{RowByte(row, 4) != 0, RowByte(row, 6) != 0, RowByte(row, 7) != 0};
}

// Whether the attacker is the player's character or the attack row lets any attacker through
// (byte 262).
bool GuardApplies(const AttackVolume& attack)
{
    return attack.attackerId == combat_lookups::ControlledEntityId() || RowByte(attack.data.GetRow(), 262) != 0;
}

}  // namespace combat_guard

namespace cg = combat_guard;

const DataRow* CharacterCombatComponent::GetGuardProfile() const
{
    const Entity* entity = GetEntity();
    const auto* status = entity != nullptr ? entity->Get<CharacterStatusComponent>() : nullptr;
    const uint32_t profile = status != nullptr ? RowWord(status->GetDefinitionRow(), 252 / 4) : 0;
    return profile != 0 ? FindTableRow(cg::kGuardProfileTable, profile) : nullptr;
}

bool CharacterCombatComponent::IsGuarding() const
{
    if (GetGuardProfile() != nullptr) {
        return HasFlag(kFlagGuarding);
    }
    return battleParameters != nullptr && battleParameters->HasCondition(cg::kConditionStance);
}

void CharacterCombatComponent::SetGuard(bool on)
{
    if (HasFlag(kFlagGuarding) == on) {
        return;
    }
    flags = on ? (flags | kFlagGuarding) : (flags & ~kFlagGuarding);
    if (!on) {
        guardBreakCounter = 0;
        guardBreakRecoveryTimer = RowFloat(GetGuardProfile(), 16 / 4);
    }
}

void CharacterCombatComponent::SetReactionStance(uint32_t stance, const char* partName)
{
    reactionStance = stance;
    if (stance != 0 && partName != nullptr) {
        for (CollisionPartEntry& entry : specialParts) {
            if (entry.kind == CollisionPartEntry::kStance && entry.name != nullptr && std::strcmp(entry.name, partName) == 0) {
                SetPartRow(entry, stance);
                SetHideReason(entry, CollisionPartEntry::kReasonStanceNotSelected, false);
            }
        }
    }
    if (stance != cg::kStanceCounter && battleParameters != nullptr) {
        battleParameters->SetCondition(cg::kConditionStance, true, cg::kStanceReason);
    }
}

void CharacterCombatComponent::ClearReactionStance(const char* partName)
{
    reactionStance = 0;
    if (partName != nullptr) {
        for (CollisionPartEntry& entry : specialParts) {
            if (entry.kind == CollisionPartEntry::kStance && entry.name != nullptr && std::strcmp(entry.name, partName) == 0 &&
                BelongsToAttachedObjects(entry)) {
                SetHideReason(entry, CollisionPartEntry::kReasonStanceNotSelected, true);
            }
        }
    }
    if (battleParameters != nullptr) {
        battleParameters->SetCondition(cg::kConditionStance, false, cg::kStanceReason);
    }
}

float CharacterCombatComponent::AngleToAttacker(const AttackVolume& attack) const
{
    WorldPosition source = attack.origin;
    if (RowWord(attack.data.GetRow(), 128 / 4) == 1 && g_entityManager != nullptr) {
        if (Entity* attacker = g_entityManager->FindEntity(attack.attackerId)) {
            attacker->GetWorldPosition(&source);
        }
    }
    Entity* entity = GetEntity();
    if (source.sector == nullptr || entity == nullptr) {
        return 1.0f;
    }
    WorldPosition here;
    entity->GetWorldPosition(&here);
    const Vector3 from = here.GetAbsolutePosition();
    const Vector3 to = source.GetAbsolutePosition();
    Vector3 toward{to.x - from.x, 0.0f, to.z - from.z};
    const float length = std::sqrt(toward.x * toward.x + toward.z * toward.z);
    if (length > 0.0f) {
        toward = Vector3{toward.x / length, 0.0f, toward.z / length};
    }
    float forward[3] = {};
    entity->GetFlatForward(forward);
    return AngleBetweenDirections(Vector3{forward[0], 0.0f, forward[2]}, toward);
}

uint32_t CharacterCombatComponent::GuardDecision(AttackVolume& attack)
{
    const DataRow* profile = GetGuardProfile();
    if (!HasFlag(kFlagGuarding) || profile == nullptr) {
        return 1;
    }
    const DataRow* row = attack.data.GetRow();
    if (RowByte(row, 243) != 0) {
        return 8;
    }
    if (!cg::GuardApplies(attack)) {
        return 2;
    }
    const cg::GuardProperty property = cg::GuardPropertyOf(attack);
    if (property.unblockable) {
        return 5;
    }
    const float halfAngle = static_cast<float>(static_cast<int32_t>(RowWord(profile, 4 / 4))) * cg::kDegreesToRadians;
    const bool inside = AngleToAttacker(attack) < halfAngle;
    if (property.parryable) {
        return inside ? 4 : 5;
    }
    if (!inside) {
        return 5;
    }
    if (guardBreakCounter < cg::kMaxGuardBreaks) {
        ++guardBreakCounter;
    }
    return 2;
}

uint32_t CharacterCombatComponent::CounterDecision(AttackVolume& attack)
{
    Entity* entity = GetEntity();
    const DataRow* profile = GetGuardProfile();
    if (entity == nullptr || entity->Get<CharacterStatusComponent>() == nullptr || GetCharacterSide(*entity) == nullptr ||
        profile == nullptr || guardBreakRecoveryTimer > 0.0f || battleParameters == nullptr ||
        battleParameters->counterAllowance == 0 || battleParameters->HasStatusEffect(cg::kStatusNoCounterA) ||
        battleParameters->HasStatusEffect(cg::kStatusNoCounterB)) {
        return 0;
    }
    const cg::GuardProperty property = cg::GuardPropertyOf(attack);
    if (!cg::GuardApplies(attack) || RowByte(attack.data.GetRow(), 243) == 1 || property.parryable || property.unblockable) {
        return 0;
    }
    const float halfAngle = static_cast<float>(static_cast<int32_t>(RowWord(profile, 4 / 4))) * cg::kDegreesToRadians;
    if (AngleToAttacker(attack) > halfAngle || IsGuarding()) {
        return 0;
    }
    if (NextRandomWord(*GetSharedRandomState()) % 100 >= RowByte(profile, 32)) {
        return 0;
    }
    guardBreakCounter = 0;
    if (auto* requests = entity->Get<ActionRequestComponent>()) {
        BattleActionRequest request;
        request.actionRowId = cg::kCounterAction;
        request.flagByte = 1;
        requests->SetPendingRequest(request, false);
    }
    if (const CharacterAiSide* ai = GetCharacterAiSide()) {
        ai->StartCounterTask(*entity, GetTarget(true));
    }
    return 8;
}

uint32_t CharacterCombatComponent::ResolveHitResult(AttackVolume& attack)
{
    if (HasFlag(kFlagGuarding)) {
        return GuardDecision(attack);
    }
    const bool stanceHeld = battleParameters != nullptr && battleParameters->HasCondition(cg::kConditionStance);
    if (!stanceHeld && reactionStance != cg::kStanceCounter) {
        return 1;
    }
    const uint32_t player = combat_lookups::ControlledEntityId();
    const Entity* entity = GetEntity();
    const bool isPlayer = entity != nullptr && entity->GetId() == player;
    const DataRow* row = attack.data.GetRow();
    bool passes = false;
    switch (reactionStance) {
    case cg::kStanceCatch: {
        const uint32_t catchClass = RowWord(row, 180 / 4);
        passes = isPlayer && attack.kind == cg::kCatchAttackKind && (catchClass == 1 || catchClass == 2);
        break;
    }
    case cg::kStancePlayerTest:
        passes = isPlayer && g_playerController != nullptr && g_playerController->AcceptsStanceAttack(attack.attackerId, attack);
        break;
    case cg::kStanceCounter: {
        const uint32_t counter = CounterDecision(attack);
        return counter != 0 ? counter : 1;
    }
    default:
        passes = attack.kind == cg::kCatchAttackKind;
        break;
    }
    if (!passes) {
        return 1;
    }
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        if (const uint32_t result = m_listeners[i]->ResolveHitResult(&attack); result != 0) {
            return result;
        }
    }
    if (reactionStance == cg::kStanceCatch) {
        return 8;
    }
    if (battleParameters != nullptr && (battleParameters->evadeBits & 1) != 0 && (battleParameters->flags & 0x1800) == 0 &&
        RowByte(row, 268) != 0) {
        if (reactionStance == cg::kStancePlayerTest && g_playStatistics != nullptr) {
            g_playStatistics->RecordCounterChain(true);
        }
        return reactionStance == cg::kStanceEight ? 8 : 3;
    }
    const auto* status = entity != nullptr ? entity->Get<CharacterStatusComponent>() : nullptr;
    const bool d = status != nullptr && RowByte(status->GetStatusRow(), 19) != 0;
    const cg::GuardProperty property = cg::GuardPropertyOf(attack);
    const bool countsChain = reactionStance == cg::kStancePlayerTest && g_playStatistics != nullptr;
    if (property.unblockable) {
        return d ? 1 : 6;
    }
    if (property.parryable) {
        return d ? 1 : 4;
    }
    if (property.pierce) {
        if (countsChain) {
            g_playStatistics->AddToCounter(cg::kChainCounter, 1);
        }
        return 7;
    }
    if (attack.kind == cg::kCatchAttackKind && attack.attackingObject.kind == AttackingObject::kCatchKind &&
        RowByte(attack.attackingObject.catchRecord.row, 8) != 0) {
        return 8;
    }
    if (countsChain) {
        g_playStatistics->AddToCounter(cg::kChainCounter, 1);
    }
    return 2;
}
