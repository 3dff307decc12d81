#include <gtest/gtest.h>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterCombatListener.h"
#include "entity/character/CharacterStatusComponent.h"
#include "gameplay/BattleParameters.h"
#include "physics/CharacterProxy.h"

namespace {

TEST(CharacterCombatComponentTest, DefeatComesFromTheBattleParameters)
{
    CharacterCombatComponent combat;
    EXPECT_FALSE(combat.IsDefeated()) << "no battle parameters: not defeated";
    BattleParameters parameters;
    combat.battleParameters = &parameters;
    parameters.SetCondition(7, true);
    EXPECT_TRUE(combat.IsDefeated());
    combat.battleMode = 3;
    EXPECT_TRUE(combat.IsArmed());
    CharacterCombatListener listener;
    for (uint32_t i = 0; i < 64; ++i) {
        EXPECT_TRUE(combat.AddListener(&listener));
    }
    EXPECT_FALSE(combat.AddListener(&listener)) << "the 65th is skipped";
}

TEST(BodyLayerSwitchComponentTest, Layer13FollowsTheSwitchOnEveryBody)
{
    BodyLayerSwitchComponent layers;
    CharacterProxy a, b;
    ASSERT_TRUE(layers.AddBody(&a));
    EXPECT_FALSE(a.IsLayerEnabled(13)) << "a new body takes the current state (off)";
    layers.SetLayerOn(true);
    ASSERT_TRUE(layers.AddBody(&b));
    EXPECT_TRUE(a.IsLayerEnabled(13));
    EXPECT_TRUE(b.IsLayerEnabled(13));
    layers.SetLayerOn(false);
    EXPECT_FALSE(b.IsLayerEnabled(13));
}

TEST(CharacterStatusComponentTest, KindsSevenAndEightAreLeaving)
{
    CharacterStatusComponent status;
    status.characterKind = 8;
    EXPECT_TRUE(status.IsLeaving());
}

}  // namespace
