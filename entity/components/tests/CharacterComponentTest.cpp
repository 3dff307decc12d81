#include "entity/components/CharacterComponent.h"

#include <gtest/gtest.h>

#include "gameplay/ActionRestrictions.h"
#include "gameplay/BattleParameters.h"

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

TEST(CharacterComponentTest, TheMovementLockMirrorsIntoRestrictionBit13)
{
    CharacterComponent c;
    c.SetMovementLockFlag(true);
    EXPECT_TRUE(c.actionRestrictions.Test(13));
    c.SetMovementLockFlag(false);
    EXPECT_FALSE(c.actionRestrictions.Test(13));
}

}  // namespace
