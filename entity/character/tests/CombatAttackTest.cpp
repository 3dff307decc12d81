#include <gtest/gtest.h>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "entity/core/AttachedObjectComponent.h"
#include "game/services/TargetPointManager.h"
#include "gameplay/AttackVolume.h"
#include "data/resource/Resource.h"
#include "gameplay/HitDetectionSystem.h"
#include "gameplay/MagicManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/WeaponStats.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionBody.h"

namespace {

using namespace character_model_test;

constexpr uint32_t kAttackRow = 12;
constexpr uint32_t kExclusiveRow = 13;  // byte 253 set

class CombatAttacks : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        moreTables = {32};
        CharacterModelFixture::SetUp();
        TableWriter attacks(2);
        attacks.AddRow({kAttackRow, 0}, RowBytes(300).Build());
        attacks.AddRow({kExclusiveRow, 0}, RowBytes(300).Byte(253, 1).Build());
        Fill(32, attacks);
        g_hitDetectionSystem = CreateWorldObject<HitDetectionSystem>();
        g_playerController = CreateWorldObject<PlayerController>();
    }
    void TearDown() override
    {
        CharacterModelFixture::TearDown();
        DestroyWorldObject(g_playerController);
        g_playerController = nullptr;
        DestroyWorldObject(g_hitDetectionSystem);
        g_hitDetectionSystem = nullptr;
    }
    CharacterCombatComponent* Combatant()
    {
        Entity* entity = Build(CharacterRequest(kHostileRow));
        return entity != nullptr ? entity->Get<CharacterCombatComponent>() : nullptr;
    }
    CollisionBody blade{1};
};

TEST_F(CombatAttacks, AnAttackCarriesTheCharactersSnapshotAndStaysListedUntilRemoved)
{
    CharacterCombatComponent* combat = Combatant();
    ASSERT_NE(combat, nullptr);
    const uint32_t id = combat->GetEntity()->GetId();
    AttackVolume* attack = combat->CreateAttack(kAttackRow, 5);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->data.stats.attackerId, id);
    EXPECT_EQ(attack->data.stats.attackerGroup, 2u) << "the hostile side";
    EXPECT_EQ(attack->data.stats.definitionRow, FindTableRow(26, kHostileRow));
    EXPECT_EQ(attack->data.stats.flags & WeaponStats::kPlayerCharacter, 0u);
    EXPECT_EQ(attack->data.flags & AttackData::kStartedAirborne, 0u);
    EXPECT_EQ(attack->data.actionId, 5u);
    EXPECT_EQ(combat->GetAttackList().GetCount(), 1u);
    ASSERT_TRUE(attack->AttachBody(&blade, 0));

    combat->RemoveAttack(attack);
    EXPECT_EQ(combat->GetAttackList().GetCount(), 0u);
    EXPECT_EQ(attack->GetBodyCount(), 0u) << "stopped: its bodies went back";
    EXPECT_FALSE(blade.IsLayerEnabled(0));
    EXPECT_EQ(g_hitDetectionSystem->GetLiveAttacks().size(), 1u) << "the caller's reference keeps it";
    combat->RemoveAttack(attack);
    attack->Release();
    EXPECT_TRUE(g_hitDetectionSystem->GetLiveAttacks().empty());
}

TEST_F(CombatAttacks, ThePlayersAttacksAreMarkedOnlyWhileTheControllerAllowsIt)
{
    CharacterCombatComponent* combat = Combatant();
    ASSERT_NE(combat, nullptr);
    g_playerController->controlledEntityId = combat->GetEntity()->GetId();
    AttackVolume* plain = combat->CreateAttack(kAttackRow, 0);
    g_playerController->attackFlag8Allowed = true;
    AttackVolume* marked = combat->CreateAttack(kAttackRow, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(marked, nullptr);
    EXPECT_NE(plain->data.stats.flags & WeaponStats::kPlayerCharacter, 0u);
    EXPECT_EQ(plain->data.flags & AttackData::kStartedAirborne, 0u);
    EXPECT_NE(marked->data.flags & AttackData::kStartedAirborne, 0u);
    plain->Release();
    marked->Release();
}

TEST_F(CombatAttacks, ANamedAttackTakesTheCharactersBodiesOfThatName)
{
    CharacterCombatComponent* combat = Combatant();
    ASSERT_NE(combat, nullptr);
    auto* attached = combat->GetEntity()->Get<AttachedObjectComponent>();
    ASSERT_NE(attached, nullptr);
    // The component takes each body's one reference and lets them go with the entity.
    AttachedCollisionObject* bodies[3] = {new AttachedCollisionObject(), new AttachedCollisionObject(),
                                          new AttachedCollisionObject()};
    for (AttachedCollisionObject* body : bodies) {
        attached->AddVolume(body);
        body->SetLayerEnabled(0, false);
    }
    attached->AddNamedEntry(bodies[0], "blade");
    attached->AddNamedEntry(bodies[1], "blade");
    attached->AddNamedEntry(bodies[2], "fist");

    AttackVolume* attack = combat->CreateAttack(kAttackRow, 0, "blade");
    ASSERT_NE(attack, nullptr);
    ASSERT_EQ(attack->GetBodyCount(), 2u);
    EXPECT_EQ(attack->GetBody(0).body, bodies[0]);
    EXPECT_EQ(attack->GetBody(1).body, bodies[1]);
    EXPECT_TRUE(bodies[0]->IsLayerEnabled(0));
    EXPECT_FALSE(bodies[2]->IsLayerEnabled(0));

    EXPECT_EQ(combat->BindAttack(*attack, "fist", CharacterCombatComponent::kBindOwnBodies, 33, 6), 1u);
    EXPECT_EQ(attack->GetBody(2).tag, 33u);
    EXPECT_EQ(combat->BindAttack(*attack, "fist", CharacterCombatComponent::kBindOwnBodies, 0, 0), 0u)
        << "a body already bound stays as it is";
    EXPECT_EQ(combat->BindAttack(*attack, "fist", CharacterCombatComponent::kBindFirstModelVariant, 0, 0), 0u)
        << "no model variant";
    EXPECT_EQ(combat->BindAttack(*attack, "tail", CharacterCombatComponent::kBindOwnBodies, 0, 0), 0u);
    EXPECT_EQ(CharacterCombatComponent::UnbindAttack(*attack, 6), 1u);
    EXPECT_FALSE(bodies[2]->IsLayerEnabled(0)) << "unbound: layer 0 off";
    combat->RemoveAttack(attack);
    attack->Release();
    EXPECT_FALSE(bodies[0]->IsLayerEnabled(0));
}

TEST_F(CombatAttacks, AnExclusiveAttackStrikesOnlyTheTargetTheAttackerAimedAtWhenItWasMade)
{
    CharacterCombatComponent* combat = Combatant();
    CharacterCombatComponent* other = Combatant();
    ASSERT_NE(combat, nullptr);
    ASSERT_NE(other, nullptr);
    AttackVolume* untargeted = combat->CreateAttack(kExclusiveRow, 0);
    ASSERT_NE(untargeted, nullptr);
    EXPECT_EQ(untargeted->exclusiveTargetId, 0u) << "no target";
    TargetPoint* point = g_targetPointManager->Create();
    point->SetKind(TargetPoint::kFixed);
    point->SetEntity(other->GetEntity()->GetId());
    combat->SetTarget(point);
    point->Release();
    AttackVolume* exclusive = combat->CreateAttack(kExclusiveRow, 0);
    AttackVolume* plain = combat->CreateAttack(kAttackRow, 0);
    ASSERT_NE(exclusive, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(exclusive->exclusiveTargetId, other->GetEntity()->GetId());
    EXPECT_EQ(plain->exclusiveTargetId, 0u);
    untargeted->Release();
    exclusive->Release();
    plain->Release();
}

TEST_F(CombatAttacks, TheCachedSnapshotServesWhileFlag0x10IsSet)
{
    CharacterCombatComponent* combat = Combatant();
    ASSERT_NE(combat, nullptr);
    WeaponStats cached;
    cached.attackerId = 4242;
    combat->SetCachedWeaponStats(cached);
    WeaponStats stats;
    combat->GetWeaponStats(&stats);
    EXPECT_EQ(stats.attackerId, combat->GetEntity()->GetId());
    combat->flags |= CharacterCombatComponent::kFlagUseCachedWeaponStats;
    combat->GetWeaponStats(&stats);
    EXPECT_EQ(stats.attackerId, 4242u);
}

TEST_F(CombatAttacks, AttachedMagicNeedsAMagicIdAndTheDependency)
{
    CharacterCombatComponent* combat = Combatant();
    ASSERT_NE(combat, nullptr);
    MagicSpawnRequest request;
    request.magicId = 1646;
    EXPECT_FALSE(combat->SpawnAttachedMagic(request)) << "no magic manager";
    g_magicManager = CreateWorldObject<MagicManager>();
    EXPECT_FALSE(combat->SpawnAttachedMagic(request)) << "no dependency";
    combat->SetMagicDependency(new Resource());
    EXPECT_TRUE(combat->SpawnAttachedMagic(request));
    ASSERT_EQ(g_magicManager->GetPendingCount(), 1u) << "an ownerless request waits for its entity";
    EXPECT_EQ(g_magicManager->GetPending(0).magicId, 1646);
    request.magicId = 0;
    EXPECT_FALSE(combat->SpawnAttachedMagic(request)) << "magic id 0";
    EXPECT_EQ(g_magicManager->GetPendingCount(), 1u);
    DestroyWorldObject(g_magicManager);
    g_magicManager = nullptr;
}

}  // namespace
