#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CombatEffectHost.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "game/services/TargetPoint.h"
#include "gameplay/AttackVolume.h"
#include "gameplay/DamageReceiver.h"
#include "gameplay/HitRecord.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "physics/AttachedCollisionObject.h"
#include "story/ScoreManager.h"
#include "vfx/EffectInstance.h"
#include "vfx/EffectManager.h"

namespace {

using namespace character_model_test;

constexpr uint32_t kGuardRow = 44;     // hostile with guard profile 3
constexpr uint32_t kProfile = 3;       // data table 899: half-angle 0, threshold 2, counter chance 100
constexpr uint32_t kPlain = 1;         // data table 32: effect selector 111, key "slash", threat 20
constexpr uint32_t kParry = 2;         // guard property 5: parryable
constexpr uint32_t kUnblockable = 3;   // guard property 6: unblockable
constexpr uint32_t kAnyAttacker = 4;   // byte 262: every attacker counts as the player
constexpr uint32_t kAbilityFeed = 5;   // ability-gauge switch (16-bit at byte 238) set

// Builds the hit records: applied, with the flags and gains the test asks for.
class TestRules final : public HitRules {
public:
    bool MakeHit(const AttackVolume& attack, const DataRow* governing, uint32_t result, HitRecord* out) override
    {
        out->flags = flags;
        out->attackerId = attack.attackerId;
        out->attackRow = attack.data.GetRow();
        out->governingRow = governing;
        out->resultCode = result;
        out->specialGaugeGain = gaugeGain;
        out->abilityGaugeGain = abilityGain;
        results.push_back(result);
        return true;
    }
    uint32_t flags = HitRecord::kApplied;
    uint32_t gaugeGain = 0;
    uint32_t abilityGain = 0;
    std::vector<uint32_t> results;
};

class RecordingEffects final : public CombatEffectHost {
public:
    EffectInstance* CreateEffect(uint32_t owner, const CombatEffectRequest& request) override
    {
        requests.push_back(request);
        owners.push_back(owner);
        return new EffectInstance();
    }
    std::vector<CombatEffectRequest> requests;
    std::vector<uint32_t> owners;
};

class HitListener final : public CharacterCombatListener {
public:
    void OnHitApplied(AttackVolume*, const HitRecord* hit) override { applied.push_back(hit->flags); }
    void OnAttackHit(AttackVolume*, const HitRecord*) override { ++attackHits; }
    std::vector<uint32_t> applied;
    int attackHits = 0;
};

class HitReception : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        moreTables = {32, 133, 697, 899};
        CharacterModelFixture::SetUp();
        TableWriter characters(1);
        characters.AddRow({kHostileRow}, CharacterRecord(2).Build());
        characters.AddRow({kGuardRow}, CharacterRecord(2).Word(252, kProfile).Build());
        Fill(26, characters);
        TableWriter attacks(1);
        RowBytes plain = RowBytes(300).Word(28, 280).Word(32, 111).Byte(255, 20);
        for (const char* c = "slash"; *c != '\0'; ++c) {
            plain.Byte(static_cast<uint32_t>(280 + (c - "slash")), static_cast<uint8_t>(*c));
        }
        attacks.AddRow({kPlain}, plain.Build());
        attacks.AddRow({kParry}, RowBytes(300).Word(156, 5).Build());
        attacks.AddRow({kUnblockable}, RowBytes(300).Word(156, 6).Build());
        attacks.AddRow({kAnyAttacker}, RowBytes(300).Byte(262, 1).Build());
        attacks.AddRow({kAbilityFeed}, RowBytes(300).Byte(239, 1).Build());
        Fill(32, attacks);
        TableWriter effectRows(1);
        effectRows.AddRow({111}, RowBytes(16).Word(8, 20).Build());
        effectRows.AddRow({112}, RowBytes(16).Word(8, 21).Byte(12, 3).Build());
        Fill(133, effectRows);
        TableWriter properties(1);
        properties.AddRow({5}, RowBytes(8).Byte(6, 1).Build());
        properties.AddRow({6}, RowBytes(8).Byte(7, 1).Build());
        Fill(697, properties);
        TableWriter profiles(1);
        profiles.AddRow({kProfile}, RowBytes(36).Word(4, 0).Float(16, 2.0f).Word(28, 2).Byte(32, 100).Build());
        Fill(899, profiles);
        SetHitRules(&rules);
        SetCombatEffectHost(&effects);
        g_playerController = CreateWorldObject<PlayerController>();
        g_effectManager = CreateWorldObject<EffectManager>();
    }
    void TearDown() override
    {
        for (AttackVolume* attack : live) {
            attack->Release();
        }
        DestroyWorldObject(g_effectManager);
        g_effectManager = nullptr;
        SetHitRules(nullptr);
        SetCombatEffectHost(nullptr);
        DestroyWorldObject(g_playerController);
        g_playerController = nullptr;
        CharacterModelFixture::TearDown();
    }
    CharacterCombatComponent* Combatant(uint32_t row)
    {
        Entity* entity = Build(CharacterRequest(row));
        return entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
    }
    // An attack of the row by the attacker, coming from straight ahead of the victim.
    AttackVolume* Attack(uint32_t row, uint32_t attackerId, const CharacterCombatComponent& victim, uint32_t kind = 1)
    {
        AttackVolume* attack = pool.Create();
        live.push_back(attack);
        attack->kind = kind;
        attack->data.base = FindTableRow(32, row);
        attack->attackerId = attackerId;
        WorldPosition here;
        victim.GetEntity()->GetWorldPosition(&here);
        float forward[3];
        victim.GetEntity()->GetFlatForward(forward);
        // Placed in the victim's own frame when it stands in no sector.
        attack->origin.sector = here.sector != nullptr ? here.sector : victim.GetEntity()->GetSceneNode();
        attack->origin.local = Vector3{here.local.x + 2.0f * forward[0], here.local.y, here.local.z + 2.0f * forward[2]};
        return attack;
    }

    // Gives the character one fixed target point bound to its entity.
    static bool OfferPoint(CharacterCombatComponent& owner)
    {
        TargetPoint* point = g_targetPointManager->Create();
        point->SetKind(TargetPoint::kFixed);
        point->SetEntity(owner.GetEntity()->GetId());
        const bool offered = owner.AddTargetPoint(point);
        point->Release();
        return offered;
    }

    TestRules rules;
    RecordingEffects effects;
    AttackVolumePool pool;
    std::vector<AttackVolume*> live;
};

TEST(HitPresentation, TheWeaponSizesNameTheHeldWeaponsSounds)
{
    const char* weapon[3] = {"small", "medium", "large"};
    const struct {
        const char* key;
        const char* const* names;
        const char* expected;
    } cases[] = {
        {"weapon_s", weapon, "small"},  {"weapon_m", weapon, "medium"}, {"weapon_l", weapon, "large"},
        {"weapon_x", weapon, nullptr},  {"weapon_s", nullptr, nullptr}, {"none", weapon, nullptr},
        {"", weapon, nullptr},          {"slash", nullptr, "slash"},
    };
    for (const auto& c : cases) {
        const char* name = SelectHitSoundName(c.key, c.names);
        EXPECT_EQ(name == nullptr ? std::string("(none)") : std::string(name),
                  c.expected == nullptr ? std::string("(none)") : std::string(c.expected))
            << c.key;
    }
}

TEST_F(HitReception, TheEffectRowFollowsTheSelectorTheWeaponAndTheLastHitPoint)
{
    RowBytes attack(64);
    attack.Word(32, 111);
    RowBytes weaponed(64);
    weaponed.Word(32, 3);
    TableWriter rows(1);
    rows.AddRow({90}, attack.Build());
    rows.AddRow({91}, weaponed.Build());
    rows.AddRow({92}, RowBytes(64).Word(32, 1).Build());
    rows.AddRow({93}, RowBytes(64).Word(36, 50).Word(40, 60).Build());
    Fill(32, rows);
    const DataRow* selector111 = FindTableRow(32, 90);
    const DataRow* selector3 = FindTableRow(32, 91);
    const DataRow* selector1 = FindTableRow(32, 92);
    const DataRow* weapon = FindTableRow(32, 93);
    EXPECT_EQ(SelectHitEffectRow(selector111, nullptr, HitRecord::kApplied, 1), 112u) << "exactly 1 HP";
    EXPECT_EQ(SelectHitEffectRow(selector111, nullptr, HitRecord::kApplied, 2), 111u);
    EXPECT_EQ(SelectHitEffectRow(selector111, nullptr, HitRecord::kApplied, 0), 111u);
    EXPECT_EQ(SelectHitEffectRow(selector111, nullptr, HitRecord::kSilent, 5), 0u) << "silent";
    EXPECT_EQ(SelectHitEffectRow(selector111, nullptr, HitRecord::kNotifyListeners, 5), 0u);
    EXPECT_EQ(SelectHitEffectRow(selector1, nullptr, 0, 5), 0u) << "below 2";
    EXPECT_EQ(SelectHitEffectRow(selector3, weapon, 0, 5), 60u) << "selector 3 takes the weapon's byte 40";
    EXPECT_EQ(SelectHitEffectRow(selector3, nullptr, 0, 5), 3u);
}

TEST_F(HitReception, ASilentHitReachesTheListenersWithoutEffects)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* attacker = Combatant(kHostileRow);
    ASSERT_NE(victim, nullptr);
    HitListener heard;
    victim->AddListener(&heard);
    rules.flags = HitRecord::kApplied | HitRecord::kSilent;
    AttackVolume* attack = Attack(kPlain, attacker->GetEntity()->GetId(), *victim);
    EXPECT_TRUE(victim->OnHit(*attack));
    EXPECT_EQ(heard.applied, std::vector<uint32_t>{HitRecord::kApplied | HitRecord::kSilent});
    EXPECT_TRUE(effects.requests.empty());
    EXPECT_FALSE(victim->OnHit(*attack)) << "an attack hits a character once";
}

TEST_F(HitReception, AnAppliedHitShowsItsEffectAtExactlyOneHpWithRow112)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* attacker = Combatant(kHostileRow);
    ASSERT_NE(attacker, nullptr);
    HitListener attackerHeard;
    attacker->AddListener(&attackerHeard);
    victim->battleParameters->hp = 1;
    rules.flags = HitRecord::kApplied | HitRecord::kStrong;
    rules.gaugeGain = 40;
    attacker->battleParameters->maxSpecialGauge = 100;
    attacker->SetBattleMode(3);
    EXPECT_TRUE(victim->OnHit(*Attack(kPlain, attacker->GetEntity()->GetId(), *victim)));
    ASSERT_EQ(effects.requests.size(), 1u);
    const CombatEffectRequest& request = effects.requests[0];
    EXPECT_EQ(request.effectId, 21u) << "row 112";
    EXPECT_EQ(request.flags, 9u | 0x10000000u) << "strong, from a hostile";
    EXPECT_EQ(request.bits, (uint64_t(1) << 21) | (uint64_t(1) << 25)) << "the effect's bit and byte 12 + 22";
    EXPECT_EQ(request.victimId, victim->GetEntity()->GetId());
    EXPECT_EQ(effects.owners[0], attacker->GetEntity()->GetId()) << "the attacker shows it without an effect owner";
    EXPECT_EQ(attacker->battleParameters->specialGauge, 40u) << "the attacker's gauge";
    EXPECT_EQ(attackerHeard.attackHits, 1);
}

TEST_F(HitReception, AListenerLeavingDuringTheAttackersWalkDisturbsNoOther)
{
    class Leaving final : public CharacterCombatListener {
    public:
        void OnAttackHit(AttackVolume*, const HitRecord*) override
        {
            ++heard;
            owner->RemoveListener(this);
        }
        CharacterCombatComponent* owner = nullptr;
        int heard = 0;
    };
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* attacker = Combatant(kHostileRow);
    ASSERT_NE(attacker, nullptr);
    Leaving leaving;
    leaving.owner = attacker;
    HitListener staying;
    attacker->AddListener(&leaving);
    attacker->AddListener(&staying);
    EXPECT_TRUE(victim->OnHit(*Attack(kPlain, attacker->GetEntity()->GetId(), *victim)));
    EXPECT_EQ(leaving.heard, 1);
    EXPECT_EQ(staying.attackHits, 1) << "the listener after the leaving one still hears the hit";
    EXPECT_EQ(attacker->GetListenerCount(), 1u);
}

TEST_F(HitReception, AHitFromAnAttackerThatIsGoneStillLands)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    ASSERT_NE(victim, nullptr);
    HitListener heard;
    victim->AddListener(&heard);
    const uint32_t gone = 0xFFFFF0;
    EXPECT_TRUE(victim->OnHit(*Attack(kPlain, gone, *victim)));
    EXPECT_EQ(heard.applied, std::vector<uint32_t>{HitRecord::kApplied});
    EXPECT_EQ(victim->GetDamageReceiver().GetFrameHitCount(), 1u);
}

TEST_F(HitReception, AnAttackRowWithTheSwitchFeedsAbilitySevensGauge)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* attacker = Combatant(kHostileRow);
    ASSERT_NE(attacker, nullptr);
    rules.abilityGain = 50;
    EXPECT_TRUE(victim->OnHit(*Attack(kAbilityFeed, attacker->GetEntity()->GetId(), *victim)));
    AbilitySet* ability = g_playerController->abilitySets.AddSet(7);
    ability->gauge = 10;
    EXPECT_TRUE(victim->OnHit(*Attack(kPlain, attacker->GetEntity()->GetId(), *victim)));
    EXPECT_EQ(ability->gauge, 10) << "the switch is clear";
    EXPECT_TRUE(victim->OnHit(*Attack(kAbilityFeed, attacker->GetEntity()->GetId(), *victim)));
    EXPECT_EQ(ability->gauge, 60) << "the gain on top of the gauge (no equipment bonus)";
}

TEST_F(HitReception, TheHalfAngleIsOutsideTheGuardButInsideTheCounter)
{
    // The profile's half-angle is 0: an attack from straight ahead lies exactly on it.
    CharacterCombatComponent* guard = Combatant(kGuardRow);
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->GetGuardProfile(), nullptr);
    AttackVolume* attack = Attack(kAnyAttacker, 0, *guard);
    EXPECT_FLOAT_EQ(guard->AngleToAttacker(*attack), 0.0f);
    guard->SetGuard(true);
    EXPECT_EQ(guard->ResolveHitResult(*attack), 5u) << "guard: outside";

    guard->SetGuard(false);
    guard->guardBreakRecoveryTimer = 0.0f;
    guard->battleParameters->counterAllowance = 1;
    guard->SetReactionStance(11, nullptr);
    EXPECT_EQ(guard->ResolveHitResult(*attack), 8u) << "counter: inside, and the chance is 100";
    guard->SetGuard(true);
    EXPECT_EQ(guard->ResolveHitResult(*attack), 5u) << "a guarding stance-11 character never counters";
}

TEST_F(HitReception, TheGuardDecisionByAttack)
{
    CharacterCombatComponent* guard = Combatant(kGuardRow);
    ASSERT_NE(guard, nullptr);
    guard->SetGuard(true);
    const uint32_t player = 77;
    g_playerController->controlledEntityId = player;
    EXPECT_EQ(guard->ResolveHitResult(*Attack(kPlain, 5, *guard)), 2u) << "not the player's and no byte 262";
    EXPECT_EQ(guard->ResolveHitResult(*Attack(kUnblockable, player, *guard)), 5u);
    EXPECT_EQ(guard->ResolveHitResult(*Attack(kParry, player, *guard)), 5u) << "parryable, on the edge: outside";
    CharacterCombatComponent* plain = Combatant(kHostileRow);
    EXPECT_EQ(plain->ResolveHitResult(*Attack(kPlain, player, *plain)), 1u) << "stance 0, no condition 5";
}

TEST_F(HitReception, TheGuardBreakCounterStopsAtTen)
{
    // A wider profile: attacks from ahead are inside.
    TableWriter profiles(1);
    profiles.AddRow({kProfile}, RowBytes(36).Word(4, 60).Float(16, 2.0f).Word(28, 2).Byte(32, 100).Build());
    Fill(899, profiles);
    CharacterCombatComponent* guard = Combatant(kGuardRow);
    ASSERT_NE(guard, nullptr);
    guard->SetGuard(true);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(guard->ResolveHitResult(*Attack(kAnyAttacker, 0, *guard)), 2u);
    }
    EXPECT_EQ(guard->guardBreakCounter, 10);
    guard->SetGuard(false);
    EXPECT_EQ(guard->guardBreakCounter, 0);
    EXPECT_FLOAT_EQ(guard->guardBreakRecoveryTimer, 2.0f) << "the profile's recovery time";
}

TEST_F(HitReception, ThreatCapsAndASwitchNeedsStrictlyMoreAndHoldsFiveSeconds)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* first = Combatant(kHostileRow);
    CharacterCombatComponent* second = Combatant(kHostileRow);
    CharacterCombatComponent* player = Combatant(kHostileRow);
    for (CharacterCombatComponent* attacker : {first, second, player}) {
        ASSERT_TRUE(OfferPoint(*attacker));
    }
    const uint32_t a = first->GetEntity()->GetId();
    const uint32_t b = second->GetEntity()->GetId();
    const uint32_t p = player->GetEntity()->GetId();
    g_playerController->controlledEntityId = p;

    victim->AddThreat(a, 150);
    EXPECT_EQ(victim->GetThreat(0).value, 150u) << "a first hit may store more";
    EXPECT_EQ(victim->GetTarget(true), first->GetTargetPoint(0)) << "the new leader takes the slot";
    for (int i = 0; i < 5; ++i) {
        victim->AddThreat(a, 30);
    }
    EXPECT_EQ(victim->GetThreat(0).value, 100u) << "repeated hits cap at 100";
    victim->AddThreat(p, 90);
    for (int i = 0; i < 5; ++i) {
        victim->AddThreat(p, 30);
    }
    EXPECT_EQ(victim->GetThreat(1).value, 120u) << "the player's cap is 120";
    EXPECT_EQ(victim->GetTarget(true), first->GetTargetPoint(0)) << "the switch cooldown holds the target";

    victim->UpdateThreat(4.0f);
    victim->UpdateThreat(1.0f);
    EXPECT_EQ(victim->targetSwitchCooldown, 0.0f) << "five seconds later";
    victim->AddThreat(p, 0);
    EXPECT_EQ(victim->GetThreat(1).value, 115u) << "one decay step of 5";
    EXPECT_EQ(victim->GetTarget(true), first->GetTargetPoint(0)) << "refreshing the leader's value is not more";
    victim->AddThreat(b, 115);
    EXPECT_EQ(victim->GetTarget(true), first->GetTargetPoint(0)) << "equal to the maximum is not more";
    victim->RemoveThreat(b);
    victim->AddThreat(b, 116);
    EXPECT_EQ(victim->GetTarget(true), second->GetTargetPoint(0)) << "strictly more takes the slot";
    victim->RemoveThreat(a);
    victim->AddThreat(a, 200);
    EXPECT_EQ(victim->GetTarget(true), second->GetTargetPoint(0)) << "held for five seconds";
    victim->UpdateThreat(5.0f);
    victim->RemoveThreat(a);
    victim->AddThreat(a, 250);
    EXPECT_EQ(victim->GetTarget(true), first->GetTargetPoint(0)) << "after the hold a new leader takes it";
}

TEST_F(HitReception, TheNearestPointCountsEachRadiusOnceAndSkipsUnusablePoints)
{
    CharacterCombatComponent* owner = Combatant(kHostileRow);
    ASSERT_NE(owner, nullptr);
    auto pointAt = [](float x, float radius) {
        TargetPoint* point = g_targetPointManager->Create();
        point->SetKind(TargetPoint::kFixed);
        WorldPosition at;
        at.local = Vector3{x, 5.0f, 0.0f};
        point->SetWorldPosition(at);
        point->SetRadius(radius);
        return point;
    };
    TargetPoint* wide = pointAt(3.0f, 0.6f);  // 2.4 away once its radius is taken off
    TargetPoint* near = pointAt(2.0f, 0.0f);
    TargetPoint* tie = pointAt(-2.0f, 0.0f);
    for (TargetPoint* point : {wide, near, tie}) {
        ASSERT_TRUE(owner->AddTargetPoint(point));
        point->Release();
    }
    TargetPoint* from = pointAt(0.0f, 0.5f);
    EXPECT_EQ(CharacterCombatComponent::FindNearestTargetPoint(*owner, *from), near) << "the first of two equals";
    near->SetFlag(0, false);
    EXPECT_EQ(CharacterCombatComponent::FindNearestTargetPoint(*owner, *from), tie) << "a blocked point is skipped";
    tie->SetFlag(0, false);
    EXPECT_EQ(CharacterCombatComponent::FindNearestTargetPoint(*owner, *from), wide);
    wide->SetFlag(0, false);
    EXPECT_EQ(CharacterCombatComponent::FindNearestTargetPoint(*owner, *from), nullptr);
    from->Release();
}

TEST_F(HitReception, ASnapshotKeepsWhereTheTargetWas)
{
    CharacterCombatComponent* self = Combatant(kHostileRow);
    ASSERT_NE(self, nullptr);
    self->MakeTargetSnapshot();
    EXPECT_EQ(self->GetTargetSnapshot(), nullptr) << "no target, no snapshot";
    TargetPoint* target = g_targetPointManager->Create();
    target->SetKind(TargetPoint::kFixed);
    WorldPosition at;
    at.local = Vector3{4.0f, 1.5f, -2.0f};
    target->SetWorldPosition(at);
    target->SetRadius(0.75f);
    target->SetDirection(Vector3{0.0f, 0.0f, 1.0f});
    self->SetTarget(target);
    self->MakeTargetSnapshot();
    TargetPoint* snapshot = self->GetTargetSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_NE(snapshot, target);
    EXPECT_EQ(snapshot->GetKind(), TargetPoint::kFixed);
    EXPECT_EQ(snapshot->GetPosition().local.x, 4.0f);
    EXPECT_EQ(snapshot->GetPosition().local.y, 1.5f);
    EXPECT_EQ(snapshot->GetPosition().local.z, -2.0f);
    EXPECT_EQ(snapshot->GetRadius(), 0.75f);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_TRUE(snapshot->GetDirection(&x, &y, &z));
    EXPECT_EQ(z, 1.0f);
    at.local.x = 9.0f;
    target->SetWorldPosition(at);
    EXPECT_EQ(snapshot->GetPosition().local.x, 4.0f) << "the snapshot does not follow the target";
    self->SetTarget(nullptr);
    target->Release();
}

TEST_F(HitReception, AimingAtAnAllyThatAimsElsewhereMakesItLetGo)
{
    g_partySystem = CreateWorldObject<PartySystem>();
    CharacterCombatComponent* self = Combatant(kHostileRow);
    CharacterCombatComponent* ally = Combatant(kHostileRow);
    CharacterCombatComponent* foe = Combatant(kHostileRow);
    ASSERT_NE(foe, nullptr);
    for (CharacterCombatComponent* owner : {self, ally, foe}) {
        ASSERT_TRUE(OfferPoint(*owner));
    }
    const uint32_t foeId = foe->GetEntity()->GetId();
    ASSERT_TRUE(g_partySystem->AddAlly(ally->GetEntity()->GetId()));
    ally->AddThreat(foeId, 30);
    ASSERT_EQ(ally->GetTarget(true), foe->GetTargetPoint(0));

    ally->flags |= CharacterCombatComponent::kFlagNoAutoTarget;
    self->SetTarget(ally->GetTargetPoint(0));
    EXPECT_EQ(ally->GetTarget(true), foe->GetTargetPoint(0)) << "an ally left out of automatic changes keeps its aim";
    ally->flags &= ~CharacterCombatComponent::kFlagNoAutoTarget;

    ally->SetTarget(self->GetTargetPoint(0));
    self->SetTarget(ally->GetTargetPoint(0));
    EXPECT_EQ(ally->GetTarget(true), self->GetTargetPoint(0)) << "an ally aiming back keeps its aim";

    ally->SetTarget(foe->GetTargetPoint(0));
    self->SetTarget(ally->GetTargetPoint(0));
    EXPECT_EQ(self->GetTarget(true), ally->GetTargetPoint(0));
    EXPECT_EQ(ally->GetTarget(false), nullptr) << "the ally let go of the foe";
    EXPECT_EQ(ally->GetThreatCount(), 0u) << "and of its threat entry";

    self->SetTarget(nullptr);
    DestroyWorldObject(g_partySystem);
    g_partySystem = nullptr;
}

TEST_F(HitReception, AnEntryRefreshedWithinFiveSecondsNeverDecays)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* attacker = Combatant(kHostileRow);
    const uint32_t id = attacker->GetEntity()->GetId();
    victim->AddThreat(id, 50);
    for (int i = 0; i < 10; ++i) {
        victim->UpdateThreat(4.5f);
        victim->AddThreat(id, 0);
    }
    EXPECT_EQ(victim->GetThreat(0).value, 50u);
    victim->UpdateThreat(5.0f);
    EXPECT_EQ(victim->GetThreat(0).value, 45u) << "quiet for five seconds: 5 less";
    victim->UpdateThreat(1.0f);
    EXPECT_EQ(victim->GetThreat(0).value, 40u) << "then 5 less each second";
    attacker->battleParameters->SetDefeated();
    victim->UpdateThreat(1.0f);
    EXPECT_EQ(victim->GetThreatCount(), 0u) << "a defeated attacker's entry goes";
}

TEST_F(HitReception, ResolvingAHitCreditsThreatAndCountsTheStreak)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* attacker = Combatant(kHostileRow);
    attacker->team = 1;
    HitRecord hit;
    hit.flags = HitRecord::kCountsStreak | HitRecord::kLatch;
    hit.attackerId = attacker->GetEntity()->GetId();
    hit.governingRow = FindTableRow(32, kPlain);
    hit.attackRow = hit.governingRow;
    EXPECT_EQ(victim->OnHitResolved(victim->GetEntity(), hit), HitRecord::kLatch >> 25);
    ASSERT_EQ(victim->GetThreatCount(), 1u);
    EXPECT_EQ(victim->GetThreat(0).value, 20u) << "the governing row's byte 255";
    EXPECT_EQ(victim->consecutiveHits, 1);
    EXPECT_FLOAT_EQ(victim->hitStreakTimer, 10.0f);
    EXPECT_TRUE(victim->HasFlag(CharacterCombatComponent::kFlagFlaggedHit));
    hit.reactionClass = 6;
    victim->OnHitResolved(victim->GetEntity(), hit);
    EXPECT_EQ(victim->consecutiveHits, 0) << "reaction classes 5 to 7 end the streak";
}

TEST_F(HitReception, TheHitRecordsOfAFrameGoAtTheNextUpdate)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* attacker = Combatant(kHostileRow);
    ASSERT_NE(attacker, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(victim->OnHit(*Attack(kPlain, attacker->GetEntity()->GetId(), *victim)));
        EXPECT_TRUE(victim->OnHit(*Attack(kPlain, attacker->GetEntity()->GetId(), *victim)));
        EXPECT_EQ(victim->GetDamageReceiver().GetFrameHitCount(), 2u) << "frame " << frame;
        victim->Update(0.016f);
        EXPECT_EQ(victim->GetDamageReceiver().GetFrameHitCount(), 0u) << "frame " << frame;
    }
}

TEST_F(HitReception, ThePlayersHitsReachTheScoreWhileItCounts)
{
    class ScoreLog final : public ScoreListener {
    public:
        void OnScoreHit(const HitRecord& hit) override { attackers.push_back(hit.attackerId); }
        std::vector<uint32_t> attackers;
    };
    g_scoreManager = CreateWorldObject<ScoreManager>();
    ScoreLog log;
    g_scoreManager->AddListener(&log);
    CharacterCombatComponent* player = Combatant(kHostileRow);
    CharacterCombatComponent* other = Combatant(kHostileRow);
    ASSERT_NE(other, nullptr);
    g_playerController->controlledEntityId = player->GetEntity()->GetId();
    HitRecord hit;
    hit.flags = HitRecord::kSilent;
    hit.attackerId = 9;

    player->OnHitResolved(player->GetEntity(), hit);
    EXPECT_TRUE(log.attackers.empty()) << "the score is not counting";
    g_scoreManager->StartCounting();
    player->OnHitResolved(player->GetEntity(), hit);
    other->OnHitResolved(other->GetEntity(), hit);
    EXPECT_EQ(log.attackers, std::vector<uint32_t>{9}) << "only the player's character's hits";
    EXPECT_EQ(g_scoreManager->GetHitCount(), 0u) << "hits are not recorded";
    g_scoreManager->SetRecordingHits(true);
    player->OnHitResolved(player->GetEntity(), hit);
    EXPECT_EQ(log.attackers.size(), 2u);
    EXPECT_EQ(g_scoreManager->GetHitCount(), 1u);

    g_scoreManager->RemoveListener(&log);
    DestroyWorldObject(g_scoreManager);
    g_scoreManager = nullptr;
}

TEST_F(HitReception, HideReasonsAndTheirSwitches)
{
    CharacterCombatComponent* combat = Combatant(kHostileRow);
    ASSERT_NE(combat, nullptr);
    auto* attached = combat->GetEntity()->Get<AttachedObjectComponent>();
    AttachedCollisionObject bodies[3];
    for (AttachedCollisionObject& body : bodies) {
        attached->AddVolume(&body);
    }
    CollisionPartEntry* part = combat->primaryParts.Append();
    InitPartEntry(*part, &bodies[0], "arm", 0.0f, 0.0f);
    SetHideReason(*part, CollisionPartEntry::kReasonHidden, true);
    SetHideReason(*part, CollisionPartEntry::kReasonStateBit1, true);
    SetHideReason(*part, CollisionPartEntry::kReasonHidden, false);
    EXPECT_FALSE(bodies[0].IsLayerEnabled(0)) << "reason 4 still holds it";
    part->forced = 1;
    SetHideReason(*part, CollisionPartEntry::kReasonHidden, false);
    EXPECT_TRUE(bodies[0].IsLayerEnabled(0)) << "forced";
    part->forced = 0;
    SetHideReason(*part, CollisionPartEntry::kReasonStateBit1, false);
    EXPECT_TRUE(bodies[0].IsLayerEnabled(0));

    CollisionPartEntry* named = combat->specialParts.Append();
    InitPartEntry(*named, &bodies[1], "shield", 0.0f, 0.0f);
    named->kind = CollisionPartEntry::kNamedAlternative;
    CollisionPartEntry* unnamed = combat->specialParts.Append();
    InitPartEntry(*unnamed, &bodies[2], nullptr, 0.0f, 0.0f);
    unnamed->kind = CollisionPartEntry::kNamedAlternative;
    combat->SelectAlternativePart(nullptr);
    EXPECT_FALSE(bodies[1].IsLayerEnabled(0));
    EXPECT_TRUE(bodies[2].IsLayerEnabled(0));
    combat->SelectAlternativePart("shield");
    EXPECT_TRUE(bodies[1].IsLayerEnabled(0));
    EXPECT_FALSE(bodies[2].IsLayerEnabled(0));

    combat->SetNamedParts("arm", 0, false, false);
    EXPECT_FALSE(bodies[0].IsLayerEnabled(0));
    combat->SetNamedParts("arm", 0, true, false);
    EXPECT_TRUE(bodies[0].IsLayerEnabled(0));
    part->polarity = 1;
    combat->presentationState = 1;
    combat->RefreshPresentation();
    EXPECT_TRUE(bodies[0].IsLayerEnabled(0)) << "the wanted state is unchanged: nothing is called";
    combat->SetBattleStateFlag(true);
    combat->RefreshPresentation();
    EXPECT_EQ(combat->presentationState, 2u);
    EXPECT_FALSE(bodies[0].IsLayerEnabled(0)) << "polarity 1 hides in the battle presentation";
    for (AttachedCollisionObject& body : bodies) {
        attached->RemoveObject(&body);
    }
    combat->primaryParts.count = 0;
    combat->specialParts.count = 0;
}

class ActionListener final : public CharacterCombatListener {
public:
    void OnBattleActionEnded(uint32_t action, Entity*) override { ended.push_back(action); }
    void OnAttackEvaluated(AttackVolume*) override { ++evaluated; }
    bool AcceptCatch(AttackVolume*) override { return accept; }
    std::vector<uint32_t> ended;
    int evaluated = 0;
    bool accept = true;
};

TEST_F(HitReception, AnEndedBattleActionLatchesVariant288AndTellsTheListeners)
{
    CharacterCombatComponent* combat = Combatant(kHostileRow);
    ActionListener listener;
    combat->AddListener(&listener);
    combat->battleActionIssued = 1;
    EXPECT_EQ(combat->OnBattleActionEnded(17, combat->GetEntity()), 17u);
    EXPECT_EQ(combat->battleActionIssued, 0);
    EXPECT_FALSE(combat->HasFlag(CharacterCombatComponent::kFlagActionEnd));
    combat->OnBattleActionEnded(288, combat->GetEntity());
    EXPECT_TRUE(combat->HasFlag(CharacterCombatComponent::kFlagActionEnd));
    combat->Update(0.016f);
    EXPECT_TRUE(combat->HasFlag(CharacterCombatComponent::kFlagLatchedActionEnd)) << "latched for one frame";
    EXPECT_EQ(listener.ended, (std::vector<uint32_t>{17, 288}));
}

TEST_F(HitReception, ProbesReachTheLeadersListenersAndEvaluatingTakesNothing)
{
    // The leader's targeting state (in its behaviour-module component) accepts the probe.
    declaring.declare.push_back(g_componentTypeIndex<BehaviourModuleComponent>);
    CharacterCombatComponent* leader = Combatant(kHostileRow);
    ActionListener listener;
    leader->AddListener(&listener);
    g_partySystem = CreateWorldObject<PartySystem>();
    AttackVolume* probe = Attack(kPlain, 0, *leader, 6);
    EXPECT_TRUE(leader->OnAttackEvaluated(*probe));
    EXPECT_EQ(listener.evaluated, 0) << "not the party's leader";
    g_partySystem->SetLeaderId(leader->GetEntity()->GetId());
    EXPECT_TRUE(leader->OnAttackEvaluated(*probe));
    EXPECT_EQ(listener.evaluated, 1);
    EXPECT_TRUE(leader->OnHit(*probe)) << "evaluating did not use the attack up";
    DestroyWorldObject(g_partySystem);
    g_partySystem = nullptr;
}

TEST_F(HitReception, ACatchNeedsTheAttackersAimAndEveryListener)
{
    CharacterCombatComponent* victim = Combatant(kHostileRow);
    CharacterCombatComponent* catcher = Combatant(kHostileRow);
    ActionListener listener;
    victim->AddListener(&listener);
    AttackVolume* attack = Attack(kPlain, catcher->GetEntity()->GetId(), *victim, 8);
    attack->attackingObject.catchRecord.maxAngle = 3.2f;
    EXPECT_FALSE(victim->AcceptCatch(*attack)) << "the catcher aims at no one";
    TargetPoint* point = g_targetPointManager->Create();
    point->SetKind(TargetPoint::kFixed);
    point->SetEntity(victim->GetEntity()->GetId());
    catcher->SetTarget(point);
    point->Release();
    listener.accept = false;
    EXPECT_FALSE(victim->AcceptCatch(*attack)) << "a listener refuses";
    listener.accept = true;
    AttackVolume* second = Attack(kPlain, catcher->GetEntity()->GetId(), *victim, 8);
    second->attackingObject.catchRecord.maxAngle = 3.2f;
    second->attackingObject.catchRecord.values[0] = 4;
    EXPECT_TRUE(victim->AcceptCatch(*second));
    EXPECT_EQ(victim->GetDamageReceiver().GetCatchCount(), 1u);
}

}  // namespace
