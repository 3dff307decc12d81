#include "ui/BattleHud.h"

#include <gtest/gtest.h>

#include "gameplay/AimSelector.h"

TEST(BattleHudTest, TheReticleFollowsTheAimSelector)
{
    AimSelector selector;
    BattleHud hud;
    hud.UpdateAimReticle(selector);
    EXPECT_FALSE(hud.GetAimReticle().visible);

    // Started without a camera: active, the cursor centred, nothing hovered.
    selector.RequestStart();
    selector.UpdateSeconds(0.016f);
    selector.SetCursor(0.25f, 0.75f);
    hud.UpdateAimReticle(selector);
    EXPECT_TRUE(hud.GetAimReticle().visible);
    EXPECT_FLOAT_EQ(hud.GetAimReticle().x, 0.25f);
    EXPECT_FLOAT_EQ(hud.GetAimReticle().y, 0.75f);
    EXPECT_FALSE(hud.GetAimReticle().highlighted);

    selector.SetLocked(true);
    hud.UpdateAimReticle(selector);
    EXPECT_TRUE(hud.GetAimReticle().highlighted);
    selector.SetAimingAllowed(false);
    hud.UpdateAimReticle(selector);
    EXPECT_FALSE(hud.GetAimReticle().highlighted);
}
