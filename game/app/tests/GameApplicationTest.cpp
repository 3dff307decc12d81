#include "game/app/GameApplication.h"

#include <gtest/gtest.h>

#include "data/tables/DataTableManager.h"
#include "game/jobs/GameJobSystem.h"
#include "game/app/GameLoop.h"
#include "game/app/tests/ScopedTestPhysics.h"

namespace {

TEST(GameApplicationTest, StartsRunsFramesAndShutsDown)
{
    // The physics services the graphics module starts in the program.
    ScopedTestPhysics physics;
    ASSERT_TRUE(physics.Started());
    GameApplication game;
    game.SetGameWorkerCount(2);
    ASSERT_EQ(game.Initialize(), kResultOk);
    EXPECT_NE(DataTableManager::Get(), nullptr) << "a game started on its own makes the table manager";
    for (int frame = 0; frame < 10; ++frame) {
        game.Update();
        game.RenderUpdate();
    }
    EXPECT_EQ(game.Loop()->GetStartupState(), GameLoop::kRunning);
    EXPECT_FALSE(game.IsBusy());
    game.OnOverlayChanged(0, true, 0);  // the platform's focus-lost notice
    EXPECT_TRUE(game.Loop()->Clock().requested.holdFlags & 2u);
    game.OnOverlayChanged(0, false, 0);
    EXPECT_FALSE(game.Loop()->Clock().requested.holdFlags & 2u);
    game.Shutdown();
    EXPECT_EQ(game.Loop(), nullptr);
    EXPECT_EQ(g_gameJobSystem, nullptr);
    EXPECT_EQ(DataTableManager::Get(), nullptr) << "the shutdown releases the tables";
}

TEST(GameApplicationTest, BuildFailureThatReportsNothingStillFailsTheStartUp)
{
    // A job system left over makes the builder refuse without reporting anything.
    GameJobSystem leftOver;
    GameApplication game;
    EXPECT_EQ(game.Initialize(), ResultCode(0x96040020));
    game.Shutdown();
}

TEST(GameApplicationTest, WithoutALoopEveryOperationIsHarmless)
{
    GameApplication game;
    game.Update();
    game.RenderUpdate();
    game.Stop(1, 2, 3);
    EXPECT_FALSE(game.IsBusy());
    game.OnFocusChanged(true, true, nullptr);
    game.Shutdown();
}

}  // namespace
