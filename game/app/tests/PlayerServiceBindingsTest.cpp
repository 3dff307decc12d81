#include "game/app/PlayerServiceBindings.h"

#include <gtest/gtest.h>

#include "game/services/CharacterSkinSystem.h"
#include "game/services/EquipmentManager.h"
#include "game/world/WorldObject.h"
#include "save/GameData.h"
#include "save/GameDataListener.h"
#include "world/MapManager.h"
#include "world/StageListener.h"

TEST(PlayerServiceBindingsTest, TheSkinSystemAndTheEquipmentManagerHearTheStageAndTheGameData)
{
    g_mapManager = CreateWorldObject<MapManager>();
    g_gameData = CreateWorldObject<GameData>();
    g_characterSkinSystem = CreateWorldObject<CharacterSkinSystem>();
    g_equipmentManager = CreateWorldObject<EquipmentManager>();
    g_playerServiceBindings.Install();
    ASSERT_TRUE(g_characterSkinSystem->Initialize());
    ASSERT_TRUE(g_equipmentManager->Initialize());
    ASSERT_EQ(g_mapManager->GetListeners().size(), 2u);
    ASSERT_EQ(g_gameData->Listeners().size(), 2u);

    for (StageListener* listener : g_mapManager->GetListeners())
        listener->OnStageNotification3();
    EXPECT_NE(g_characterSkinSystem->GetFlags() & CharacterSkinSystem::kActive, 0u);
    EXPECT_TRUE(g_equipmentManager->IsActive());
    g_mapManager->NotifyStageLeft();
    EXPECT_EQ(g_characterSkinSystem->GetFlags() & CharacterSkinSystem::kActive, 0u);
    EXPECT_FALSE(g_equipmentManager->IsActive());

    for (GameDataListener* listener : g_gameData->Listeners())
        listener->OnNewGame(g_gameData->SaveBlocks());
    EXPECT_EQ(g_gameData->SaveBlocks().equipmentSlots[0], EquipmentManager::kDefaultWeapon);

    g_equipmentManager->Shutdown();
    g_characterSkinSystem->Shutdown();
    EXPECT_TRUE(g_mapManager->GetListeners().empty());
    EXPECT_TRUE(g_gameData->Listeners().empty());
    g_playerServiceBindings.Uninstall();
    EXPECT_EQ(CharacterSkinSystem::GetWorld(), nullptr);
    EXPECT_EQ(EquipmentManager::GetWorld(), nullptr);
    DestroyWorldObject(g_equipmentManager);
    DestroyWorldObject(g_characterSkinSystem);
    DestroyWorldObject(g_gameData);
    DestroyWorldObject(g_mapManager);
}
