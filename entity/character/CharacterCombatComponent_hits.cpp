// The combat component's hit reception: a hit taken, its effects and sounds, the attacker's
// follow-up and reaction, and the hit's resolution on the victim.
#include "entity/character/CharacterCombatComponent.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterAiSide.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CharacterSide.h"
#include "entity/character/CombatLookups.h"
#include "entity/character/CombatEffectHost.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "game/services/TargetPoint.h"
#include "gameplay/AttackVolume.h"
#include "gameplay/BattleActionRequest.h"
#include "gameplay/DamageRequest.h"
#include "gameplay/EquippedItems.h"
#include "gameplay/HitRecord.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "sound/SoundDirector.h"
#include "story/ScoreManager.h"
#include "vfx/EffectInstance.h"
#include "vfx/EffectManager.h"

namespace combat_hits {

constexpr uint32_t kAttackTable = 32;
// Rows of held objects (the weapon a character holds).
constexpr uint32_t kWeaponTable = 28;
constexpr uint32_t kHitEffectTable = 133;
constexpr uint32_t kReactionTable = 282;
constexpr uint32_t kReactionValueTable = 542;
// Surface sounds by the surface id of a model row; a governing row's surface switch of 2 keeps
// the surface quiet.
constexpr uint32_t kSurfaceSoundTable = 536;
constexpr uint32_t kNoSurfaceSound = 2;
constexpr uint32_t kStatusAttackClass = 16;
constexpr uint32_t kReceiverOnlyClass = 30;
constexpr uint32_t kCatchAttackKind = 3;
constexpr uint32_t kProbeAttackKind = 6;
// Status effect 3 ends with a battle action whose variant row (data table 15) has byte 307.
constexpr uint32_t kStatusActionBound = 3;
constexpr uint32_t kBattleActionTable = 15;
// The variant whose end latches flag 0x1000000.
constexpr uint32_t kLatchedVariant = 288;
constexpr uint32_t kStanceCatch = 9;
constexpr uint32_t kSideParty = 1;
constexpr uint32_t kSideHostile = 2;
constexpr uint32_t kSideThird = 3;
constexpr uint32_t kExemptVictimRow = 814;
constexpr uint32_t kGaugeModuleA = 49;
constexpr uint32_t kGaugeModuleB = 41;
// The attack row's ability-gauge switch (16-bit), the ability whose gauge it feeds and the
// equipment bonus that raises the gain.
constexpr uint32_t kAbilityGaugeSwitchAt = 238;
constexpr uint32_t kGaugeAbility = 7;
constexpr uint32_t kAbilityGaugeBonus = 22;

uint16_t RowHalf(const DataRow* row, uint32_t offset)
{
    return static_cast<uint16_t>(RowByte(row, offset) | (RowByte(row, offset + 1) << 8));
}
constexpr uint32_t kParryEffect = 2404;
constexpr uint32_t kGuardBreakReaction = 6;
constexpr uint32_t kHeavyGuardBreakAction = 2059;
constexpr uint32_t kGuardBreakAction = 2050;
constexpr uint32_t kSoundHitReaction = 603;
constexpr uint32_t kSoundNotified = 611;
constexpr float kHitByPlayerSeconds = 3.0f;
constexpr float kHitStreakSeconds = 10.0f;
constexpr float kResolvedOffset = 0.001f;

const char* TableText(const DataRow* row, uint32_t tableId, uint32_t at)
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(tableId) : nullptr;
    return row != nullptr && table != nullptr ? row->GetText(at, *table) : "";
}

// The effect request of a row of data table 133 for a hit (the flag and bit rules shared by the
// attacker-side and victim-side effects).
bool MakeEffectRequest(uint32_t effectRow, uint32_t baseFlags, uint32_t playerFlags, uint32_t attackerId,
                       uint32_t attackerSide, CombatEffectRequest* out)
{
    const DataRow* row = effectRow != 0 ? FindTableRow(kHitEffectTable, effectRow) : nullptr;
    if (row == nullptr) {
        return false;
    }
    const uint32_t effectId = RowWord(row, 8 / 4);
    out->effectId = effectId;
    out->flags = baseFlags;
    out->bits = 0;
    const bool playerRides = g_playerController != nullptr && g_playerController->riding;
    if (attackerId != 0 && attackerId == combat_lookups::ControlledEntityId() && !playerRides && effectId >= 4 && effectId <= 9) {
        out->flags |= playerFlags;
    } else {
        if (effectId < 64) {
            out->bits |= uint64_t(1) << effectId;
        }
        if (const uint32_t extra = RowByte(row, 12); extra != 0 && extra + 22 < 64) {
            out->bits |= uint64_t(1) << (extra + 22);
        }
    }
    if (attackerSide == kSideParty) {
        out->flags |= 0x8000000;
    } else if (attackerSide == kSideHostile || attackerSide == kSideThird) {
        out->flags |= 0x10000000;
    }
    out->takesAttackerRotation = RowByte(row, 4) != 0;
    return true;
}

// Creates, starts and lets go of the effect through the host.
void PlayEffect(uint32_t ownerId, const CombatEffectRequest& request)
{
    if (ownerId == 0) {
        return;
    }
    if (EffectInstance* instance = GetCombatEffectHost()->CreateEffect(ownerId, request)) {
        instance->Start(0);
        instance->Release();
    }
}

}  // namespace combat_hits

namespace ch = combat_hits;

uint32_t SelectHitEffectRow(const DataRow* attackRow, const DataRow* weaponRow, uint32_t hitFlags, int32_t victimHp)
{
    uint32_t selector = RowWord(attackRow, 32 / 4);
    if (selector < 2 || (hitFlags & (HitRecord::kSilent | HitRecord::kNotifyListeners)) != 0) {
        return 0;
    }
    if (weaponRow != nullptr && (selector == 2 || selector == 3)) {
        selector = RowWord(weaponRow, selector == 2 ? 36 / 4 : 40 / 4);
    }
    if (selector == 111 && victimHp == 1) {
        selector = 112;
    }
    return selector;
}

const char* SelectHitSoundName(const char* key, const char* const weaponNames[3])
{
    static constexpr const char* kSizes[] = {"weapon_s", "weapon_m", "weapon_l"};
    if (key == nullptr || key[0] == '\0' || std::strcmp(key, "none") == 0) {
        return nullptr;
    }
    if (std::strncmp(key, "weapon_", 7) != 0) {
        return key;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        if (std::strcmp(key, kSizes[i]) == 0) {
            const char* name = weaponNames != nullptr ? weaponNames[i] : nullptr;
            return name != nullptr && name[0] != '\0' ? name : nullptr;
        }
    }
    return nullptr;
}

const char* SelectSurfaceSoundName(const DataRow* victimModelRow, const DataRow* governingRow)
{
    const uint32_t surface = RowWord(victimModelRow, 92 / 4);
    if (surface == 0 || RowWord(governingRow, 16 / 4) == ch::kNoSurfaceSound) {
        return nullptr;
    }
    const char* name = ch::TableText(FindTableRow(ch::kSurfaceSoundTable, surface), ch::kSurfaceSoundTable, 4);
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

bool CharacterCombatComponent::OnHit(AttackVolume& attack)
{
    if (IsDefeated()) {
        return false;
    }
    const DataRow* row = attack.data.GetRow();
    const uint32_t attackClass = RowWord(row, 88 / 4);
    if (attackClass == ch::kStatusAttackClass) {
        // A status attack goes to the gauge block, whose status rules belong to the combat code.
        return true;
    }
    if (attackClass == ch::kReceiverOnlyClass) {
        m_damageReceiver.HandleReceiverOnlyAttack(attack);
        return true;
    }
    if (attack.kind == ch::kCatchAttackKind && reactionStance == ch::kStanceCatch && !PassesCatchTest(attack)) {
        return false;
    }
    const DataRow* governing = nullptr;
    if (!m_hitReceiver.Test(attack, &governing, false)) {
        return false;
    }
    if (battleParameters == nullptr) {
        return true;
    }
    const uint32_t result = ResolveHitResult(attack);
    HitRecord* hit = m_damageReceiver.MakeHit(attack, governing, result);
    Entity* attackerEntity = combat_lookups::FindLiveEntity(attack.attackerId);
    CharacterCombatComponent* attacker = attackerEntity != nullptr ? attackerEntity->Get<CharacterCombatComponent>() : nullptr;
    if (hit == nullptr) {
        return true;
    }
    if ((hit->flags & HitRecord::kNotifyListeners) != 0) {
        for (uint32_t i = 0; i < m_listenerCount; ++i) {
            m_listeners[i]->OnHitReceived(&attack, hit);
        }
        if (attacker != nullptr && RowWord(governing, 128 / 4) == 1 && attacker->SelectAttackerReaction(attack, *hit)) {
            hit->flags |= HitRecord::kReactionRequested;
        }
    }
    if ((hit->flags & HitRecord::kAttackerReaction) != 0 && attacker != nullptr) {
        attacker->MakeReactionRequest(attack, *hit, 1);
    }
    if ((hit->flags & HitRecord::kApplied) != 0) {
        for (uint32_t i = 0; i < m_listenerCount; ++i) {
            m_listeners[i]->OnHitApplied(&attack, hit);
        }
        if (attacker != nullptr) {
            attacker->OnAttackHit(attack, *hit);
        }
        if (attack.attackerId != 0 && attack.attackerId == combat_lookups::ControlledEntityId()) {
            hitByPlayerTimer = ch::kHitByPlayerSeconds;
        }
        if (g_effectManager != nullptr) {
            PlayHitEffects(attack, *hit, result, attacker);
            PlayHitSounds(attack, *hit, result);
        }
    }
    return true;
}

WorldPosition CharacterCombatComponent::HitPlace(const AttackVolume& attack) const
{
    if (attack.hasHitPosition) {
        return attack.hitPosition;
    }
    if (m_ownBodyPoint != nullptr) {
        return m_ownBodyPoint->GetPosition();
    }
    WorldPosition here;
    if (GetEntity() != nullptr) {
        GetEntity()->GetWorldPosition(&here);
    }
    return here;
}

const DataRow* CharacterCombatComponent::HeldWeaponRowOf(uint32_t entityId)
{
    Entity* entity = combat_lookups::FindLiveEntity(entityId);
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    return character != nullptr ? character->GetHeldWeaponRow(*entity) : nullptr;
}

void CharacterCombatComponent::PlayHitEffects(const AttackVolume& attack, const HitRecord& hit, uint32_t result,
                                              const CharacterCombatComponent* attacker)
{
    Entity* entity = GetEntity();
    if (entity == nullptr) {
        return;
    }
    const int32_t hp = battleParameters != nullptr ? battleParameters->hp : 0;
    const uint32_t effectRow = SelectHitEffectRow(attack.data.GetRow(), HeldWeaponRowOf(attack.attackerId), hit.flags, hp);
    const uint32_t owner = attack.effectOwnerId != 0 ? attack.effectOwnerId : attack.attackerId;
    const uint32_t attackerSide = attacker != nullptr ? attacker->team : 0;
    CombatEffectRequest request;
    if (effectRow != 0 &&
        ch::MakeEffectRequest(effectRow, (hit.flags & HitRecord::kStrong) != 0 ? 9 : 5, 0x4400000, attack.attackerId,
                              attackerSide, &request)) {
        request.position = HitPlace(attack);
        request.attackerId = attack.attackerId;
        request.victimId = entity->GetId();
        request.followEntityId = entity->GetId();
        if (request.takesAttackerRotation) {
            if (Entity* attackerEntity = combat_lookups::FindLiveEntity(attack.attackerId); attackerEntity != nullptr && attackerEntity->GetSceneNode() != nullptr) {
                const float* rotation = attackerEntity->GetSceneNode()->GetRotation();
                request.rotation[0] = rotation[0], request.rotation[1] = rotation[1], request.rotation[2] = rotation[2];
            }
        }
        ch::PlayEffect(owner, request);
    }
    if (result == 4 || result == 5) {
        CombatEffectRequest parry;
        parry.effectId = ch::kParryEffect;
        parry.flags = (hit.flags & HitRecord::kStrong) != 0 ? 9 : 5;
        parry.position = HitPlace(attack);
        parry.attackerId = entity->GetId();
        parry.victimId = attack.attackerId;
        parry.followEntityId = attack.attackerId;
        ch::PlayEffect(owner, parry);
    }
}

void CharacterCombatComponent::PlayHitSounds(const AttackVolume& attack, const HitRecord& hit, uint32_t result)
{
    if ((hit.flags & HitRecord::kSilent) != 0 || g_soundDirector == nullptr) {
        return;
    }
    const WorldPosition at = HitPlace(attack);
    if (result == 0 || result == 1) {
        const char* key = ch::TableText(attack.data.GetRow(), ch::kAttackTable, 28);
        const DataRow* weapon = HeldWeaponRowOf(attack.attackerId);
        const char* names[3] = {nullptr, nullptr, nullptr};
        if (weapon != nullptr) {
            for (uint32_t i = 0; i < 3; ++i) {
                names[i] = ch::TableText(weapon, ch::kWeaponTable, 24 + 4 * i);
            }
        }
        if (const char* sound = SelectHitSoundName(key, weapon != nullptr ? names : nullptr)) {
            (void)g_soundDirector->PlaySoundNamed(sound, at, 1.0f);
        }
    }
    if (const char* surface = SelectSurfaceSoundName(combat_lookups::ModelRowOf(GetEntity()), hit.governingRow)) {
        (void)g_soundDirector->PlaySoundNamed(surface, at, 1.0f);
    }
}

bool CharacterCombatComponent::PassesCatchTest(const AttackVolume& attack) const
{
    const Entity* entity = GetEntity();
    const uint32_t catchClass = RowWord(attack.data.GetRow(), 180 / 4);
    return entity != nullptr && entity->GetId() == combat_lookups::ControlledEntityId() && attack.kind == ch::kCatchAttackKind &&
           reactionStance == ch::kStanceCatch && (catchClass == 1 || catchClass == 2);
}

bool CharacterCombatComponent::OnAttackHit(const AttackVolume& attack, const HitRecord& hit)
{
    if (IsDefeated() || battleParameters == nullptr) {
        return false;
    }
    m_statusEffects.NotifyAttack(attack);
    Entity* victim = combat_lookups::FindLiveEntity(hit.victimId);
    const bool exempt = battleMode != 3 && victim != nullptr && OriginKind(victim->GetOriginId()) == 1 &&
                        OriginRowId(victim->GetOriginId()) == ch::kExemptVictimRow;
    if (hit.specialGaugeGain != 0 && !exempt) {
        Entity* entity = GetEntity();
        const auto* modules = entity != nullptr ? entity->Get<BehaviourModuleComponent>() : nullptr;
        if (modules == nullptr || (!modules->HasModule(ch::kGaugeModuleA) && !modules->HasModule(ch::kGaugeModuleB))) {
            battleParameters->AddSpecialGauge(hit.specialGaugeGain);
        }
    }
    if (!exempt && ch::RowHalf(attack.data.GetRow(), ch::kAbilityGaugeSwitchAt) != 0 && g_playerController != nullptr) {
        if (AbilitySet* ability = g_playerController->abilitySets.FindSet(ch::kGaugeAbility)) {
            const int64_t gain = int64_t(hit.abilityGaugeGain) * (100 + int64_t(SumEquipmentBonus(ch::kAbilityGaugeBonus))) / 100;
            ability->AddToGauge(static_cast<int32_t>(gain > INT32_MAX ? INT32_MAX : gain));
        }
    }
    if ((hit.flags & HitRecord::kApplied) != 0) {
        // A listener may leave the list while it hears the hit: the walk uses a copy.
        CharacterCombatListener* listeners[kMaxListeners];
        const uint32_t count = m_listenerCount;
        std::memcpy(listeners, m_listeners, sizeof(listeners[0]) * count);
        for (uint32_t i = 0; i < count; ++i) {
            listeners[i]->OnAttackHit(const_cast<AttackVolume*>(&attack), &hit);
        }
    }
    (void)attack;
    return true;
}

bool CharacterCombatComponent::SelectAttackerReaction(const AttackVolume& attack, const HitRecord& hit)
{
    if (team != ch::kSideParty || RowByte(attack.data.GetRow(), 256) != 0) {
        return false;
    }
    uint32_t reaction = hit.reactionRowId;
    if (attack.attackingObject.kind == AttackingObject::kCatchKind && attack.attackingObject.catchRecord.row != nullptr) {
        (void)attack.attackingObject.catchRecord.row->GetKey(&reaction);
    }
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnHitReaction(const_cast<AttackVolume*>(&attack), &hit, &reaction);
    }
    Entity* victimEntity = combat_lookups::FindLiveEntity(hit.victimId);
    CharacterCombatComponent* victim = victimEntity != nullptr ? victimEntity->Get<CharacterCombatComponent>() : nullptr;
    const Entity* self = GetEntity();
    const bool fromPlayer = self != nullptr && self->GetId() == combat_lookups::ControlledEntityId();
    if (victim != nullptr && victim->HasFlag(kFlagGuarding) && (fromPlayer || RowByte(attack.data.GetRow(), 262) != 0)) {
        const DataRow* profile = victim->GetGuardProfile();
        if (profile != nullptr && victim->guardBreakCounter >= RowWord(profile, 28 / 4)) {
            if (const CharacterAiSide* ai = GetCharacterAiSide()) {
                ai->ResetDecision(*victimEntity);
            }
            if (auto* requests = victimEntity->Get<ActionRequestComponent>()) {
                BattleActionRequest request;
                request.actionRowId = RowByte(profile, 33) != 0 ? ch::kHeavyGuardBreakAction : ch::kGuardBreakAction;
                request.SetTarget(victim->GetOwnBodyPoint());
                requests->SetPendingRequest(request, false);
            }
            reaction = ch::kGuardBreakReaction;
        }
    }
    const DataRow* reactionRow = FindTableRow(ch::kReactionTable, reaction);
    const uint32_t value = RowWord(reactionRow, 4 / 4);
    if (reactionRow == nullptr || value == 0) {
        return false;
    }
    MakeReactionRequest(attack, hit, value);
    return true;
}

void CharacterCombatComponent::MakeReactionRequest(const AttackVolume& attack, const HitRecord& hit, uint32_t reactionId)
{
    Entity* entity = GetEntity();
    const CharacterSide* character = entity != nullptr ? GetCharacterSide(*entity) : nullptr;
    if (character == nullptr) {
        return;
    }
    const DataRow* row = FindTableRowByPair(ch::kReactionValueTable, reactionId, character->IsFalling(*entity) ? 1 : 0);
    DamageRequest request;
    request.kind = DamageRequest::kReaction;
    request.value = RowWord(row, 120 / 4);
    request.attackRow = attack.data.GetRow();
    Vector3 direction = hit.direction;
    if (attack.attackingObject.kind != 0) {
        WorldPosition here;
        entity->GetWorldPosition(&here);
        const Vector3 from = (m_ownBodyPoint != nullptr ? m_ownBodyPoint->GetPosition() : here).GetAbsolutePosition();
        const Vector3 to = attack.attackingObject.position.GetAbsolutePosition();
        direction = Vector3{to.x - from.x, 0.0f, to.z - from.z};
    }
    direction.y = 0.0f;
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (length > 0.0f) {
        direction = Vector3{direction.x / length, 0.0f, direction.z / length};
    }
    // Turned half a turn about the vertical axis.
    request.pushDirection = Vector3{-direction.x, 0.0f, -direction.z};
    request.sourceDirection = direction;
    m_damageReceiver.ApplyRequest(request);
    character->PlayCharacterSound(*entity, ch::kSoundHitReaction);
}

uint32_t CharacterCombatComponent::OnHitResolved(Entity* entity, const HitRecord& hit)
{
    Entity* self = GetEntity();
    const CharacterSide* character = self != nullptr ? GetCharacterSide(*self) : nullptr;
    if ((hit.flags & HitRecord::kNotifyListeners) != 0 && character != nullptr) {
        character->PlayCharacterSound(*self, ch::kSoundNotified);
    }
    const bool quiet = (hit.flags & (HitRecord::kSilent | HitRecord::kNotifyListeners)) != 0;
    Entity* attackerEntity = combat_lookups::FindLiveEntity(hit.attackerId);
    CharacterCombatComponent* attacker = attackerEntity != nullptr ? attackerEntity->Get<CharacterCombatComponent>() : nullptr;
    if (!quiet && self != nullptr) {
        uint32_t selector = RowWord(hit.attackRow, 32 / 4);
        if ((hit.flags & HitRecord::kAlternateEffect) != 0) {
            selector = (hit.flags & HitRecord::kSecondAlternateEffect) != 0 ? 110 : 109;
        }
        CombatEffectRequest request;
        if (ch::MakeEffectRequest(selector, (hit.flags & HitRecord::kStrong) != 0 ? 10 : 6, 0x400000, hit.attackerId,
                                  attacker != nullptr ? attacker->team : 0, &request)) {
            if (hit.hasPosition) {
                request.position = hit.position;
                request.position.local = Vector3{hit.position.local.x + ch::kResolvedOffset, hit.position.local.y + ch::kResolvedOffset,
                                                 hit.position.local.z + ch::kResolvedOffset};
            } else {
                self->GetWorldPosition(&request.position);
            }
            request.attackerId = hit.attackerId;
            request.victimId = self->GetId();
            request.followEntityId = self->GetId();
            ch::PlayEffect(self->GetId(), request);
        }
    }
    if (!quiet && attacker != nullptr && attacker->team != team) {
        const uint32_t amount = RowByte(hit.governingRow, 255);
        AddThreat(RowByte(hit.governingRow, 262) != 0 ? combat_lookups::ControlledEntityId() : hit.attackerId, amount);
    }
    if ((hit.flags & HitRecord::kCountsStreak) != 0) {
        const uint32_t reactionClass = hit.reactionClass;
        if ((reactionClass >= 5 && reactionClass <= 7) || reactionClass == 9) {
            consecutiveHits = 0;
            hitStreakTimer = 0.0f;
        } else {
            consecutiveHits = consecutiveHits < 255 ? static_cast<uint8_t>(consecutiveHits + 1) : 255;
            hitStreakTimer = ch::kHitStreakSeconds;
        }
    }
    if (self != nullptr && self->GetId() == combat_lookups::ControlledEntityId() && g_scoreManager != nullptr &&
        g_scoreManager->IsCounting()) {
        g_scoreManager->NotifyPlayerHit(hit);
    }
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnHitResolved(entity, &hit);
    }
    if ((hit.flags & HitRecord::kLatch) != 0) {
        flags |= kFlagFlaggedHit;
    }
    return hit.flags >> 25;
}

bool CharacterCombatComponent::OnAttackEvaluated(AttackVolume& attack)
{
    if (RowWord(attack.data.GetRow(), 88 / 4) == ch::kReceiverOnlyClass) {
        m_damageReceiver.HandleReceiverOnlyAttack(attack);
        return true;
    }
    const bool passes = m_hitReceiver.Test(attack, nullptr, true);
    Entity* entity = GetEntity();
    if (!passes || entity == nullptr || g_partySystem == nullptr || entity->GetId() != g_partySystem->GetLeaderId() ||
        attack.kind != ch::kProbeAttackKind) {
        return passes;
    }
    const auto* modules = entity->Get<BehaviourModuleComponent>();
    if (modules != nullptr && modules->targeting.AcceptsProbe(attack.attackerId)) {
        for (uint32_t i = 0; i < m_listenerCount; ++i) {
            m_listeners[i]->OnAttackEvaluated(&attack);
        }
    }
    return passes;
}

bool CharacterCombatComponent::AcceptCatch(AttackVolume& attack)
{
    Entity* entity = GetEntity();
    Entity* attackerEntity = combat_lookups::FindLiveEntity(attack.attackerId);
    const CharacterCombatComponent* attacker = attackerEntity != nullptr ? attackerEntity->Get<CharacterCombatComponent>() : nullptr;
    const TargetPoint* aim = attacker != nullptr ? attacker->GetTarget(true) : nullptr;
    if (entity == nullptr || attacker == nullptr || aim == nullptr || aim->GetEntity() != entity->GetId()) {
        return false;
    }
    WorldPosition here;
    WorldPosition there;
    entity->GetWorldPosition(&here);
    attackerEntity->GetWorldPosition(&there);
    const Vector3 from = here.GetAbsolutePosition();
    const Vector3 to = there.GetAbsolutePosition();
    float forward[3];
    entity->GetFlatForward(forward);
    const float angle = AngleBetweenDirections(Vector3{forward[0], 0.0f, forward[2]}, Vector3{to.x - from.x, 0.0f, to.z - from.z});
    if (std::fabs(angle) > attack.attackingObject.catchRecord.maxAngle || !m_hitReceiver.Test(attack, nullptr, false)) {
        return false;
    }
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        if (!m_listeners[i]->AcceptCatch(&attack)) {
            return false;
        }
    }
    m_damageReceiver.RecordCatch(attack.attackingObject.catchRecord.values[0], attack.attackingObject.catchRecord.values[1]);
    return true;
}

uint32_t CharacterCombatComponent::OnBattleActionEnded(uint32_t variant, Entity* entity)
{
    battleActionIssued = 0;
    for (uint32_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnBattleActionEnded(variant, entity);
    }
    const Entity* self = GetEntity();
    if (self != nullptr && self->GetId() == combat_lookups::ControlledEntityId() && m_statusEffects.Find(ch::kStatusActionBound) != nullptr &&
        RowByte(FindTableRow(ch::kBattleActionTable, variant), 307) != 0) {
        m_statusEffects.Remove(ch::kStatusActionBound);
    }
    if (variant == ch::kLatchedVariant) {
        flags |= kFlagActionEnd;
    }
    return variant;
}
