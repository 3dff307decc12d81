#include "entity/components/CharacterComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gameplay/ActionRestrictions.h"
#include "gameplay/BattleParameters.h"
#include "tools/content/TestTableSet.h"

namespace {

TEST(CharacterComponentTest, ConstructionDefaults)
{
    CharacterComponent c;
    EXPECT_EQ(c.GetListIndex(), -1);
    EXPECT_EQ(c.GetEntity(), nullptr);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.tagMask, 0u);
    EXPECT_FLOAT_EQ(c.groundProbeYaw, 6.2831855f);
    EXPECT_FLOAT_EQ(c.effectScale, 1.0f);
    EXPECT_FLOAT_EQ(c.surfaceOverride, -1.0f);
    EXPECT_EQ(c.variationId, 1);
    EXPECT_EQ(c.voiceSlot, 255);
    EXPECT_EQ(c.maxGait, 4u);
    EXPECT_FLOAT_EQ(c.yawMarkers[0], -1000.0f);
    EXPECT_FLOAT_EQ(c.yawMarkers[1], -1000.0f);
    EXPECT_EQ(c.holderRequests[1].dirty, 1);
    EXPECT_FLOAT_EQ(c.stuckDetector.height, -3.4028235e38f);
    EXPECT_EQ(c.ledgeDetector.owner, &c);
    EXPECT_EQ(c.ledgeDetector.candidateId, -1);
    EXPECT_EQ(c.interactionSearch.owner, nullptr) << "set by Initialize";
    EXPECT_EQ(c.pairHost.actionId, 10000u);
    EXPECT_EQ(c.pairGuest.actionId, 0u);
    EXPECT_EQ(c.timelineSlotRequests[1].motionId, -1);
    EXPECT_EQ(c.groundHit.hitId, -1);
    EXPECT_EQ(c.groundHit.body, nullptr);
    for (const CharacterMaskLayer& layer : c.slots.layers) {
        EXPECT_EQ(layer.mask, 127u);
        EXPECT_FLOAT_EQ(layer.blendTime, -100.0f);
    }
    EXPECT_EQ(c.momentum.curve, EasedValue::kLinear);
    EXPECT_FLOAT_EQ(c.movement.scale, 1.0f);
    EXPECT_EQ(c.movementLock.owner, &c);
    EXPECT_EQ(c.battleParameters, nullptr);
    EXPECT_TRUE(c.AreHitVolumesOn());
}

TEST(CharacterComponentTest, ActionPlayParamsDefaults)
{
    ActionPlayParams p;
    EXPECT_EQ(p.kind, 4);
    EXPECT_FLOAT_EQ(p.blend, -1.0f);
    EXPECT_FLOAT_EQ(p.secondBlend, -1.0f);
    EXPECT_FLOAT_EQ(p.phase, 0.0f);
    EXPECT_EQ(p.byte1, 1);
    EXPECT_EQ(p.force, 0);
    EXPECT_FLOAT_EQ(p.speed, 1.0f);
    EXPECT_FLOAT_EQ(p.secondSpeed, 1.0f);
    EXPECT_EQ(p.position.sector, nullptr);
    EXPECT_EQ(p.target, 0u);
}

TEST(CharacterComponentTest, GroundHeldByBattleConditionAndHitVolumeReasons)
{
    CharacterComponent c;
    EXPECT_FALSE(c.IsGroundHeld());
    BattleParameters parameters;
    c.battleParameters = &parameters;
    parameters.SetCondition(BattleParameters::kConditionHoldsGround, true);
    EXPECT_TRUE(c.IsGroundHeld());
    c.SetHitVolumeFlag(false, 4);
    c.SetHitVolumeFlag(false, 2);
    c.SetHitVolumeFlag(true, 4);
    EXPECT_FALSE(c.AreHitVolumesOn()) << "reason 2 still holds them off";
    c.SetHitVolumeFlag(true, 2);
    EXPECT_TRUE(c.AreHitVolumesOn());
}

TEST(CharacterComponentTest, PublishedBattleParametersFillTheSlotTable)
{
    CharacterComponent c;
    EXPECT_FALSE(c.SetSlotValue(0, 5, 0.0f)) << "nothing is kept without battle parameters";
    EXPECT_EQ(c.slotValues[0], 0);
    BattleParameters parameters;
    for (uint32_t slot = 0; slot < BattleParameters::kSlotCount; ++slot) {
        parameters.slotValues[slot] = static_cast<int32_t>(100 + slot);
    }
    c.PublishBattleParameters(&parameters);
    EXPECT_EQ(c.battleParameters, &parameters);
    EXPECT_EQ(c.slotValues[0], 100);
    EXPECT_EQ(c.slotValues[23], 123);
    EXPECT_FALSE(c.SetSlotValue(24, 7, 0.0f)) << "slot 24 has no storage";
    EXPECT_TRUE(c.SetSlotValue(23, -4, 0.5f));
    EXPECT_EQ(c.slotValues[23], -4);
    c.PublishBattleParameters(nullptr);
    EXPECT_EQ(c.battleParameters, nullptr);
    EXPECT_FALSE(c.SetSlotValue(1, 9, 0.0f));
    EXPECT_EQ(c.slotValues[1], 101) << "forgetting keeps the table as it was";
}

// A row of `size` bytes with 32-bit words at byte offsets and a text at the end.
std::vector<uint8_t> SlotTestRow(size_t size, std::initializer_list<std::pair<uint32_t, uint32_t>> words, const char* text = nullptr)
{
    std::vector<uint8_t> bytes(size, 0);
    for (const auto& [at, value] : words) {
        std::memcpy(&bytes[at], &value, 4);
    }
    if (text != nullptr) {
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
    }
    return bytes;
}

TEST(CharacterComponentTest, ASlotStateWithAModelParameterRowEndsThatRowsFadesFirst)
{
    constexpr uint32_t kCharacter = 5;
    constexpr uint32_t kGroup = 40;
    constexpr uint32_t kKind = 7;
    TestTableSet tables;
    ASSERT_TRUE(tables.Open({26, 196, 321, 322}));
    TableWriter characters(1);
    characters.AddRow({kCharacter}, SlotTestRow(104, {{96, kGroup}}));
    ASSERT_TRUE(tables.Fill(26, characters));
    TableWriter slots(2);
    slots.AddRow({kGroup, 0}, TableWriter::Record({0, kKind}));
    ASSERT_TRUE(tables.Fill(322, slots));
    // States of part kind 7: 2 shows row 900 on the character, 3 no row, 4 row 900 on the first
    // linked model entity (byte 37).
    TableWriter states(2);
    states.AddRow({kKind, 2}, SlotTestRow(40, {{8, 900}}));
    states.AddRow({kKind, 3}, SlotTestRow(40, {}));
    std::vector<uint8_t> linked = SlotTestRow(40, {{8, 900}});
    linked[37] = 1;
    states.AddRow({kKind, 4}, linked);
    ASSERT_TRUE(tables.Fill(196, states));
    // Row 900 names its part at byte 80 and sets no channel.
    std::vector<uint8_t> row = SlotTestRow(80, {{4, 80}});
    for (uint32_t column = 2; column < 20; ++column) {
        const float unset = -1.0f;
        std::memcpy(&row[column * 4], &unset, 4);
    }
    row.insert(row.end(), {'n', '_', 'a', 'r', 'm', 0});
    TableWriter parameters(1);
    parameters.AddRow({900}, row);
    ASSERT_TRUE(tables.Fill(321, parameters));

    CharacterComponent c;
    BattleParameters battle;
    battle.Initialize(kCharacter, 0);
    c.PublishBattleParameters(&battle);
    c.parameterFades.Start("n_arm", 3, nullptr, 0.0f, 5.0f);
    c.parameterFades.Start("n_arm", 8, nullptr, 0.0f, 5.0f);
    c.parameterFades.Start("n_leg", 3, nullptr, 0.0f, 5.0f);
    c.parameterFades.Start("n_arm", 12, nullptr, 0.0f, 5.0f);

    EXPECT_TRUE(c.SetSlotValue(0, 3, 0.5f));
    EXPECT_EQ(battle.slotValues[0], 3) << "the battle parameters hear of the state";
    EXPECT_EQ(c.parameterFades.GetActiveCount(), 4u) << "state 3 shows no row";
    EXPECT_TRUE(c.SetSlotValue(0, 4, 0.5f));
    EXPECT_EQ(c.parameterFades.GetActiveCount(), 4u) << "the linked model entity does not exist";
    EXPECT_TRUE(c.SetSlotValue(0, 2, 0.5f));
    ASSERT_EQ(c.parameterFades.GetActiveCount(), 2u) << "kinds 3 and 12 of the row's part end";
    EXPECT_EQ(c.parameterFades.GetActive(0)->kind, 8u);
    EXPECT_EQ(c.parameterFades.GetActive(1)->name, "n_leg");
    c.PublishBattleParameters(nullptr);
}

TEST(CharacterComponentTest, TheMovementLockMirrorsIntoRestrictionBit13)
{
    CharacterComponent c;
    c.SetMovementLockFlag(true);
    EXPECT_TRUE(c.actionRestrictions.Test(13));
    c.SetMovementLockFlag(false);
    EXPECT_FALSE(c.actionRestrictions.Test(13));
}

}  // namespace
