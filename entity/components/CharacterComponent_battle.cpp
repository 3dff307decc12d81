// The character's notifications from its combat component: actions and battles.
#include <algorithm>

#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/OriginRows.h"
#include "gameplay/BattleParameters.h"
#include "gameplay/StatusEffectBlock.h"
#include "story/PlayStatistics.h"

namespace character_battle {

constexpr uint32_t kCountedActionKindA = 17;
constexpr uint32_t kCountedActionKindB = 18;
constexpr uint32_t kCounterActionsA = 127;
constexpr uint32_t kCounterActionsB = 128;
// Byte of the action's row: the action leaves the movement and the fall as they are.
constexpr uint32_t kKeepsMotionByte = 47;
// Per-battle counters of the player's character and the best-so-far counters they end in.
constexpr uint32_t kBattleCountA = 188;
constexpr uint32_t kBattleTime = 189;       // a float
constexpr uint32_t kBattleLeastHealth = 195;  // a float
constexpr uint32_t kBattleCountB = 199;
constexpr uint32_t kBattleMarker = 147;     // -1: no battle yet
constexpr uint32_t kBestTime = 122;
constexpr uint32_t kBestCountB = 146;       // -1: none yet
constexpr uint32_t kBestLeastHealth = 141;
constexpr float kLeastHealthStart = 9999.0f;
// Vertical-motion flag word: a hit while bit 1 holds it also sets bit 0.
constexpr uint32_t kVerticalHeldBit = 1u << 1;
constexpr uint32_t kVerticalHitBit = 1u << 0;
// Kind of the status effects that count the hits taken.
constexpr uint32_t kHitCountingEffectKind = 8;
// Bytes of a status effect's row: the effect ends with a kind-18 action / when the battle is left.
constexpr uint32_t kEndsWithActionByte = 51;
constexpr uint32_t kEndsWithBattleByte = 39;

StatusEffectBlock* StatusEffectsOf(BattleParameters* parameters)
{
    return parameters != nullptr ? parameters->GetStatusEffects() : nullptr;
}

}  // namespace character_battle

using namespace character_battle;

void CharacterComponent::OnBattleActionNotified(uint32_t kind, const DataRow* actionRow)
{
    if (g_playStatistics != nullptr) {
        if (kind == kCountedActionKindA) {
            g_playStatistics->AddToCounter(kCounterActionsA, 1);
        } else if (kind == kCountedActionKindB) {
            g_playStatistics->AddToCounter(kCounterActionsB, 1);
        }
    }
    if (kind == kCountedActionKindB) {
        if (StatusEffectBlock* effects = StatusEffectsOf(battleParameters)) {
            effects->EndWhereRowByteSet(kEndsWithActionByte);
        }
    }
    if (RowByte(actionRow, kKeepsMotionByte) == 0) {
        fallTracker.Reset();
        movement.currentSpeed = 0.0f;
    }
}

void CharacterComponent::OnBattleEntered()
{
    SetPushClassForBattle(true);
    PlayStatistics* statistics = g_playStatistics;
    if (statistics == nullptr || !IsControlledCharacterId(entityId)) {
        return;
    }
    statistics->SetCounter(kBattleCountA, 0);
    statistics->SetCounter(kBattleCountB, 0);
    statistics->SetCounterFloat(kBattleTime, 0.0f);
    statistics->SetCounterFloat(kBattleLeastHealth, kLeastHealthStart);
    if (statistics->GetCounter(kBattleMarker) == -1) {
        statistics->SetCounter(kBattleMarker, 0);
    }
}

void CharacterComponent::OnBattleLeft()
{
    if (StatusEffectBlock* effects = StatusEffectsOf(battleParameters)) {
        effects->EndWhereRowByteSet(kEndsWithBattleByte);
    }
    SetPushClassForBattle(false);
    PlayStatistics* statistics = g_playStatistics;
    if (statistics == nullptr || !IsControlledCharacterId(entityId)) {
        return;
    }
    const int32_t time = static_cast<int32_t>(statistics->GetCounterFloat(kBattleTime));
    statistics->SetCounter(kBestTime, std::min(statistics->GetCounter(kBestTime), time));
    const int32_t countB = statistics->GetCounter(kBattleCountB);
    const int32_t bestB = statistics->GetCounter(kBestCountB);
    if (bestB == -1 || countB < bestB) {
        statistics->SetCounter(kBestCountB, countB);
    }
    const int32_t leastHealth = static_cast<int32_t>(statistics->GetCounterFloat(kBattleLeastHealth));
    if (leastHealth > statistics->GetCounter(kBestLeastHealth)) {
        statistics->SetCounter(kBestLeastHealth, leastHealth);
    }
}

void CharacterComponent::OnHitNotified(const HitRecord* hit, bool second)
{
    nodeReactions.React(hit);
    if (StatusEffectBlock* effects = second ? StatusEffectsOf(battleParameters) : nullptr) {
        // A resolved hit restarts what the hit-counting effects have counted.
        effects->ResetCountersOfKind(kHitCountingEffectKind);
    }
    SpeedTerms& vertical = verticalMotion.speed;
    if (!second && (vertical.flags9 & kVerticalHeldBit) != 0) {
        vertical.flags9 |= kVerticalHitBit;
    }
}

void CharacterComponent::UpdateReactionsAndSurface(float frameSeconds)
{
    nodeReactions.Update(frameSeconds);
    nodeValueFade.Update(frameSeconds);
    RefreshSurfaceValue();
}

void CharacterBattleListener::OnAttackHit(AttackVolume*, const HitRecord* hit)
{
    m_owner->OnHitNotified(hit, false);
}

void CharacterBattleListener::OnHitResolved(Entity*, const HitRecord* hit)
{
    m_owner->OnHitNotified(hit, true);
}

void CharacterBattleListener::OnActionNotified(uint32_t kind, const DataRow* actionRow)
{
    m_owner->OnBattleActionNotified(kind, actionRow);
}

void CharacterBattleListener::OnBattleStarted()
{
    m_owner->OnBattleEntered();
}

void CharacterBattleListener::OnBattleEnded()
{
    m_owner->OnBattleLeft();
}
