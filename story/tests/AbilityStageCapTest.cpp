#include <gtest/gtest.h>

#include "gameplay/AbilityLevels.h"
#include "save/GameData.h"
#include "story/AbilityStageCap.h"
#include "story/StageModeSystem.h"

namespace {

class StageCapFixture : public ::testing::Test {
protected:
    void SetUp() override { g_abilityLevels = CreateWorldObject<AbilityLevels>(); }
    void TearDown() override
    {
        DestroyWorldObject(g_abilityLevels);
        if (g_gameData != nullptr) {
            DestroyWorldObject(g_gameData);
        }
        if (g_stageModeSystem != nullptr) {
            DestroyWorldObject(g_stageModeSystem);
        }
    }

    static bool CanRaise(uint8_t stage, uint32_t flags = 0)
    {
        AbilityStageCap record;
        record.stage = stage;
        record.flags = flags;
        return record.CanRaise();
    }
};

TEST_F(StageCapFixture, LearnedLevelCapsAtTwo)
{
    EXPECT_FALSE(CanRaise(0));  // not learned
    g_abilityLevels->SetLevel(AbilityStageCap::kStagedAbility, 1);
    EXPECT_TRUE(CanRaise(0));
    EXPECT_FALSE(CanRaise(1));
    EXPECT_FALSE(CanRaise(0, AbilityStageCap::kFlagCapped));
    g_abilityLevels->SetLevel(AbilityStageCap::kStagedAbility, 5);
    EXPECT_EQ(AbilityStageCap::GetCap(), 2u);
}

TEST_F(StageCapFixture, AccessoryRaisesTheCap)
{
    g_gameData = CreateWorldObject<GameData>();
    g_gameData->SaveBlocks().equipmentSlots[3] = AbilityStageCap::kCapItem;
    g_abilityLevels->SetLevel(AbilityStageCap::kStagedAbility, 1);
    EXPECT_EQ(AbilityStageCap::GetCap(), 3u);
    g_abilityLevels->SetLevel(AbilityStageCap::kStagedAbility, 2);
    EXPECT_EQ(AbilityStageCap::GetCap(), 6u);
    EXPECT_TRUE(CanRaise(5));
    EXPECT_FALSE(CanRaise(6));
}

TEST_F(StageCapFixture, StageModeParametersDecideWithoutTheAccessory)
{
    g_stageModeSystem = CreateWorldObject<StageModeSystem>();
    g_stageModeSystem->SetParameterValue(AbilityStageCap::kStageParameterKind, 1, 4);
    g_stageModeSystem->SetParameterValue(AbilityStageCap::kStageParameterKind, 2, 5);
    g_abilityLevels->SetLevel(AbilityStageCap::kStagedAbility, 1);
    EXPECT_EQ(AbilityStageCap::GetCap(), 1u);  // parameters off: the learned level
    g_stageModeSystem->flags = StageModeSystem::kFlagParametersOn;
    EXPECT_EQ(AbilityStageCap::GetCap(), 1u);  // enable byte still clear
    g_stageModeSystem->enabled = 1;
    EXPECT_EQ(AbilityStageCap::GetCap(), 4u);
    g_abilityLevels->SetLevel(AbilityStageCap::kStagedAbility, 3);
    EXPECT_EQ(AbilityStageCap::GetCap(), 5u);
}

}  // namespace
