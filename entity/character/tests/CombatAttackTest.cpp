#include <gtest/gtest.h>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/tests/CharacterModelFixture.h"
#include "gameplay/AttackVolume.h"
#include "data/resource/Resource.h"
#include "gameplay/HitDetectionSystem.h"
#include "gameplay/MagicManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/WeaponStats.h"
#include "physics/CollisionBody.h"

namespace {

using namespace character_model_test;

constexpr uint32_t kAttackRow = 12;

class CombatAttacks : public CharacterModelFixture {
protected:
    void SetUp() override
    {
        moreTables = {32};
        CharacterModelFixture::SetUp();
        TableWriter attacks(2);
        attacks.AddRow({kAttackRow, 0}, RowBytes(300).Build());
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
