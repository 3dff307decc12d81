#include "gameplay/HitDetectionSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gameplay/AttackVolume.h"
#include "gameplay/WeaponStats.h"
#include "physics/CollisionBody.h"
#include "save/GameData.h"
#include "tools/content/TestTableSet.h"

namespace {

constexpr uint32_t kPlainAttack = 10;
constexpr uint32_t kSourceModeOne = 11;   // column 32 = 1
constexpr uint32_t kSourceModeOneNo29 = 12;  // column 32 = 1, byte 257 set
constexpr uint32_t kExclusiveAttack = 13;  // byte 253 set
constexpr uint32_t kDefinition = 5;

// An attack row of data table 32: 300 bytes with a source mode, byte 253 and byte 257.
std::vector<uint8_t> AttackRow(uint32_t sourceMode, uint8_t byte257, uint8_t byte253 = 0)
{
    std::vector<uint8_t> bytes(300, 0);
    std::memcpy(&bytes[32 * 4], &sourceMode, 4);
    bytes[253] = byte253;
    bytes[257] = byte257;
    return bytes;
}

class HitDetection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({26, 32}));
        TableWriter attacks(2);
        attacks.AddRow({kPlainAttack, 0}, AttackRow(0, 0));
        attacks.AddRow({kSourceModeOne, 0}, AttackRow(1, 0));
        attacks.AddRow({kSourceModeOneNo29, 0}, AttackRow(1, 1));
        attacks.AddRow({kExclusiveAttack, 0}, AttackRow(0, 0, 1));
        attacks.AddRow({AttackVolume::kStompAttackRow, 0}, AttackRow(0, 0));
        ASSERT_TRUE(tables.Fill(32, attacks));
        TableWriter definitions(1);
        definitions.AddRow({kDefinition}, TableWriter::Record({1, 2, 3}));
        ASSERT_TRUE(tables.Fill(26, definitions));
        g_hitDetectionSystem = &system;
    }
    void TearDown() override
    {
        for (AttackVolume* attack : held) {
            attack->Release();
        }
        g_hitDetectionSystem = nullptr;
        SetWeaponStatsSource(nullptr);
        SetAttackerTargetSource(nullptr);
        if (g_gameData != nullptr) {
            DestroyWorldObject(g_gameData);
            g_gameData = nullptr;
        }
    }
    AttackVolume* Make(uint32_t row = kPlainAttack, uint32_t flags = 0)
    {
        WeaponStats stats;
        stats.attackerId = 7;
        stats.flags = flags;
        AttackVolume* attack = system.CreateAttack(stats, row, 3);
        if (attack != nullptr) {
            held.push_back(attack);
        }
        return attack;
    }
    void Drop(AttackVolume* attack)
    {
        held.erase(std::find(held.begin(), held.end(), attack));
        attack->Release();
    }

    TestTableSet tables;
    // Bodies outlive the attacks, which give them back when released.
    CollisionBody blade{1};
    CollisionBody fist{1};
    CollisionBody kick{1};
    HitDetectionSystem system;
    std::vector<AttackVolume*> held;
};

TEST_F(HitDetection, AnAttackTakesItsRowSerialAndTheLowestFreeSlot)
{
    AttackVolume* first = Make();
    AttackVolume* second = Make();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->slotNumber, 0u);
    EXPECT_EQ(second->slotNumber, 1u);
    EXPECT_EQ(first->data.GetRow(), tables.Tables()->FindTable(32)->FindRowByPair(kPlainAttack, 0));
    EXPECT_EQ(first->data.actionId, 3u);
    EXPECT_EQ(first->attackerId, 7u);
    EXPECT_NE(first->data.serial, 0u);
    EXPECT_NE(first->data.serial, second->data.serial);
    EXPECT_EQ(system.GetLiveAttacks().size(), 2u);

    Drop(first);
    EXPECT_EQ(system.GetLiveAttacks().size(), 1u) << "the last release removes the attack";
    EXPECT_EQ(Make()->slotNumber, 2u) << "a removed number waits for the apply phase";
    system.RecycleRemovedSlots();
    EXPECT_FALSE(system.IsSlotInUse(0));
    EXPECT_EQ(Make()->slotNumber, 0u);
}

TEST_F(HitDetection, TheSixtyFifthLiveAttackCannotBeMade)
{
    for (uint32_t i = 0; i < HitDetectionSystem::kPoolSize; ++i) {
        ASSERT_NE(Make(), nullptr) << i;
    }
    EXPECT_EQ(Make(), nullptr) << "pool exhausted";
    EXPECT_FALSE(system.IsSlotInUse(HitDetectionSystem::kPoolSize)) << "the refused attack took no slot number";
    Drop(held.front());
    EXPECT_NE(Make(), nullptr) << "a released volume's block is free again";
}

TEST_F(HitDetection, OnlyThePlayersSourceModeOneAttacksMayTestCategory29)
{
    EXPECT_NE(Make(kSourceModeOne, WeaponStats::kPlayerCharacter)->flags & AttackVolume::kMayTestCategory29, 0u);
    EXPECT_EQ(Make(kSourceModeOne, 0)->flags & AttackVolume::kMayTestCategory29, 0u) << "not the player's";
    EXPECT_EQ(Make(kSourceModeOneNo29, WeaponStats::kPlayerCharacter)->flags & AttackVolume::kMayTestCategory29, 0u)
        << "byte 257";
    EXPECT_EQ(Make(kPlainAttack, WeaponStats::kPlayerCharacter)->flags & AttackVolume::kMayTestCategory29, 0u);
}

TEST_F(HitDetection, ABodyBelongsToOneAttackAndGoesBackWithItsBinding)
{
    blade.SetLayerEnabled(0, false);
    AttackVolume* first = Make();
    AttackVolume* second = Make();
    EXPECT_TRUE(first->AttachBody(&blade, 0, 4));
    EXPECT_TRUE(blade.IsLayerEnabled(0)) << "attaching enables layer 0";
    EXPECT_FALSE(second->AttachBody(&blade, 0)) << "the body stays with the first attack";
    EXPECT_EQ(system.GetPool().FindBodyAttack(&blade), first);
    EXPECT_FALSE(second->DetachBody(&blade)) << "not the second's to detach";
    EXPECT_TRUE(blade.IsLayerEnabled(0));

    EXPECT_TRUE(first->AttachBody(&fist, 0, 5));
    EXPECT_TRUE(first->AttachBody(&kick, 0, 4));
    EXPECT_EQ(first->DetachBound(4), 2u);
    ASSERT_EQ(first->GetBodyCount(), 1u);
    EXPECT_EQ(first->GetBody(0).body, &fist) << "later bodies move up";
    EXPECT_FALSE(blade.IsLayerEnabled(0));
    EXPECT_EQ(system.GetPool().FindBodyAttack(&blade), nullptr);
    EXPECT_TRUE(second->AttachBody(&blade, 0)) << "free again";

    Drop(second);
    EXPECT_FALSE(blade.IsLayerEnabled(0)) << "a released attack gives its bodies back";
    EXPECT_EQ(system.GetPool().FindBodyAttack(&blade), nullptr);
}

TEST_F(HitDetection, AnAttackOfARowWithByte253MayStrikeOnlyTheAttackersTargetOfThatMoment)
{
    EXPECT_EQ(Make(kExclusiveAttack)->exclusiveTargetId, 0u) << "no source: no target known";
    SetAttackerTargetSource([](uint32_t attackerId) { return attackerId == 7 ? 31u : 0u; });
    AttackVolume* exclusive = Make(kExclusiveAttack);
    EXPECT_EQ(exclusive->exclusiveTargetId, 31u);
    EXPECT_EQ(Make(kPlainAttack)->exclusiveTargetId, 0u) << "byte 253 clear";
    SetAttackerTargetSource([](uint32_t) { return 40u; });
    EXPECT_EQ(exclusive->exclusiveTargetId, 31u) << "taken once, when the attack is made";
    SetAttackerTargetSource([](uint32_t) { return 0u; });
    EXPECT_EQ(Make(kExclusiveAttack)->exclusiveTargetId, 0u) << "no usable target";
}

TEST_F(HitDetection, ThePlayersStompBodiesGrowOnlyWhileItem100614IsEquippedAtAttachTime)
{
    g_gameData = CreateWorldObject<GameData>();
    ASSERT_NE(g_gameData, nullptr);
    blade.SetScale(0.5f);
    fist.SetScale(0.5f);
    kick.SetScale(0.5f);
    Make(AttackVolume::kStompAttackRow, 0)->AttachBody(&kick, 0);
    EXPECT_EQ(kick.GetScale(), 0.5f) << "not the player's attack";
    AttackVolume* stomp = Make(AttackVolume::kStompAttackRow, WeaponStats::kPlayerCharacter);
    ASSERT_TRUE(stomp->AttachBody(&blade, 0));
    EXPECT_EQ(blade.GetScale(), 1.0f) << "without the item";
    g_gameData->SaveBlocks().equipmentSlots[2] = AttackVolume::kStompItem;
    ASSERT_TRUE(stomp->AttachBody(&fist, 0));
    EXPECT_EQ(fist.GetScale(), AttackVolume::kStompItemScale);
    EXPECT_EQ(blade.GetScale(), 1.0f) << "a body already attached keeps its scale";
    CollisionBody other{1};
    other.SetScale(0.5f);
    ASSERT_TRUE(Make(kPlainAttack, WeaponStats::kPlayerCharacter)->AttachBody(&other, 0));
    EXPECT_EQ(other.GetScale(), 0.5f) << "another row";
    Drop(held.back());
}

TEST_F(HitDetection, WeaponStatsKeepTheIdsTheDefinitionRowAndWhatTheSourceKnows)
{
    WeaponStats stats;
    stats.extraIdCount = 3;
    stats.Init(9, kDefinition, 44);
    EXPECT_EQ(stats.attackerId, 9u);
    EXPECT_EQ(stats.contextId, 44u);
    EXPECT_EQ(stats.extraIdCount, 0u) << "cleared first";
    EXPECT_EQ(stats.definitionRow, tables.Tables()->FindTable(26)->FindRow(kDefinition));
    stats.Init(9, 0, 0);
    EXPECT_EQ(stats.definitionRow, nullptr) << "definition id 0";

    SetWeaponStatsSource([](uint32_t attackerId, WeaponStats& out) {
        if (attackerId != 9) {
            return false;
        }
        out.attackerGroup = 2;
        out.level = 30;
        out.flags |= WeaponStats::kPlayerCharacter;
        return true;
    });
    stats.Init(9, kDefinition, 0);
    EXPECT_EQ(stats.attackerGroup, 2u);
    EXPECT_EQ(stats.level, 30u);
    EXPECT_EQ(stats.flags, WeaponStats::kPlayerCharacter);
    stats.Init(8, kDefinition, 1);
    EXPECT_EQ(stats.attackerGroup, 0u) << "a gone attacker keeps only the ids and the row";
    EXPECT_EQ(stats.definitionRow, tables.Tables()->FindTable(26)->FindRow(kDefinition));
}

}  // namespace
