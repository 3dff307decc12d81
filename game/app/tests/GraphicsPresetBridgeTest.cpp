#include "game/app/GraphicsPresetBridge.h"

#include <gtest/gtest.h>

#include "game/app/GameServiceListeners.h"
#include "game/services/GraphicsPresetSystem.h"
#include "game/world/WorldObject.h"
#include "online/Storefront.h"
#include "render/GraphicsParameterManager.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"
#include "world/MapManager.h"

namespace {

TEST(GraphicsPresetBridgeTest, OverridesAndOptionsReachTheParameterManager)
{
    GraphicsPresetBridge bridge;
    bridge.SetOverride(GraphicsOption::kB, true, 3);  // no manager: ignored
    g_graphicsParameterManager = CreateWorldObject<GraphicsParameterManager>();
    bridge.SetOverride(GraphicsOption::kB, true, 3);
    bridge.SetOverride(GraphicsOption::kK, true, 1);
    EXPECT_EQ(g_graphicsParameterManager->GetOverrideMask(), (1u << 3) | (1u << 15));
    bridge.SetOverride(GraphicsOption::kB, false, 0);
    EXPECT_EQ(g_graphicsParameterManager->GetOverrideMask(), 1u << 15);
    EXPECT_FALSE(g_graphicsParameterManager->GetOverride(3).present);
    bridge.SetOption(GraphicsOption::kG, 4);
    EXPECT_EQ(g_graphicsParameterManager->GetOption(8), 4);
    bridge.SetUpscalerSetting(UpscalerSetting::kSharpening, 1);
    EXPECT_EQ(g_graphicsParameterManager->GetUpscalerSetting(4), 1);
    bridge.SetFrameDeltaLimit(1);
    EXPECT_EQ(g_graphicsParameterManager->GetFrameDeltaLimit(), 1u);
    EXPECT_EQ(bridge.GetGraphicsCardClass(), 7u);
    EXPECT_EQ(bridge.GetPerformanceScore(), 0.0f) << "no device: no score";
    SetSteamDeckAnswer(true);
    EXPECT_TRUE(bridge.IsSteamDeck());
    SetSteamDeckAnswer(false);

    TestTableSet tables;
    ASSERT_TRUE(tables.Open({1212}));
    TableWriter rates(1);
    rates.AddRow({5}, TableWriter::Record({0, 0, 60, 1}));
    ASSERT_TRUE(tables.Fill(1212, rates));
    uint32_t numerator = 9, denominator = 9;
    bridge.GetFrameRateOverride(5, &numerator, &denominator);
    EXPECT_EQ(numerator, 60u);
    EXPECT_EQ(denominator, 1u);
    bridge.GetFrameRateOverride(6, &numerator, &denominator);
    EXPECT_EQ(numerator, 0u);
    DestroyWorldObject(g_graphicsParameterManager);
}

TEST(GraphicsPresetBridgeTest, TheStageValueFollowsTheMapNotices)
{
    g_mapManager = CreateWorldObject<MapManager>();
    g_graphicsPresetSystem = CreateWorldObject<GraphicsPresetSystem>();
    GameServiceListeners listeners;
    listeners.Attach();
    for (StageListener* listener : g_mapManager->GetListeners()) {
        listener->OnMapSetUp(700000);
    }
    EXPECT_EQ(g_graphicsPresetSystem->StageValue(), 700000u);
    EXPECT_NE(g_graphicsPresetSystem->Flags() & GraphicsPresetSystem::kStageValueSet, 0u);
    for (StageListener* listener : g_mapManager->GetListeners()) {
        listener->OnMapLoadStep15();
    }
    EXPECT_EQ(g_graphicsPresetSystem->StageValue(), 0u);
    EXPECT_EQ(g_graphicsPresetSystem->Flags() & GraphicsPresetSystem::kStageValueSet, 0u);
    listeners.Detach();
    DestroyWorldObject(g_graphicsPresetSystem);
    DestroyWorldObject(g_mapManager);
}

}  // namespace
