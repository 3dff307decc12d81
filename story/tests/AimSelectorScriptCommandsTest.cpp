#include "story/AimSelectorScriptCommands.h"

#include <gtest/gtest.h>

#include "game/world/WorldObject.h"
#include "gameplay/AimSelector.h"
#include "gameplay/PlayerController.h"

TEST(AimSelectorScriptCommandsTest, ScriptsDriveThePlayersSelector)
{
    // Without a player controller every command does nothing.
    AimSelectorScriptCommands::SetMainTarget(5);
    AimSelectorScriptCommands::OnScriptMessage(29, 5);

    g_playerController = CreateWorldObject<PlayerController>();
    AimSelector& selector = g_playerController->aimSelector;
    AimSelectorScriptCommands::SetMainTarget(5);
    EXPECT_EQ(selector.GetMainEntry().entity, 5u);
    AimSelectorScriptCommands::OnScriptMessage(28, 7);
    EXPECT_EQ(selector.GetRequestedTarget(), 0u);
    AimSelectorScriptCommands::OnScriptMessage(29, 7);
    EXPECT_EQ(selector.GetRequestedTarget(), 7u);

    AimSelectorScriptCommands::LockOnMainTarget();
    EXPECT_EQ(selector.GetFlags() & (AimSelector::kLocked | AimSelector::kCursorInput), AimSelector::kLocked);
    AimSelectorScriptCommands::UseCursorInput();
    EXPECT_EQ(selector.GetFlags() & (AimSelector::kLocked | AimSelector::kCursorInput), AimSelector::kCursorInput);

    // Aiming comes back only when the last hold is released.
    AimSelectorScriptCommands::HoldAimingOff();
    AimSelectorScriptCommands::HoldAimingOff();
    EXPECT_EQ(selector.GetFlags() & AimSelector::kAimingAllowed, 0u);
    AimSelectorScriptCommands::ReleaseAimingHold();
    EXPECT_EQ(selector.GetFlags() & AimSelector::kAimingAllowed, 0u);
    AimSelectorScriptCommands::ReleaseAimingHold();
    AimSelectorScriptCommands::ReleaseAimingHold();
    EXPECT_NE(selector.GetFlags() & AimSelector::kAimingAllowed, 0u);
    EXPECT_EQ(AimSelectorScriptCommands::GetHoldCount(), 0u);

    AimSelectorScriptCommands::ClearAll();
    EXPECT_EQ(selector.GetMainEntry().entity, 0u);
    EXPECT_TRUE(selector.GetExtraEntries().empty());
    DestroyWorldObject(g_playerController);
}
