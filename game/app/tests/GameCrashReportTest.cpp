#include "game/app/GameApplication.h"

#include "data/resource/Resource.h"
#include "data/tables/DataTableManager.h"
#include "gameplay/FeatureRestrictions.h"
#include "platform/app/CrashRecord.h"
#include "save/GameData.h"
#include "save/SaveDataBlock.h"
#include "story/EventDirector.h"
#include "story/QuestManager.h"
#include "world/MapManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class GameCrashReportTest : public ::testing::Test {
protected:
    void SetUp() override { record = std::make_unique<CrashRecord>(); }
    void TearDown() override
    {
        if (g_gameData != nullptr)
            DestroyWorldObject(g_gameData);
        if (g_featureRestrictions != nullptr)
            DestroyWorldObject(g_featureRestrictions);
        if (g_eventDirector != nullptr)
            DestroyWorldObject(g_eventDirector);
        if (g_questManager != nullptr)
            DestroyWorldObject(g_questManager);
        if (g_mapManager != nullptr)
            DestroyWorldObject(g_mapManager);
        delete DataTableManager::Get();
    }
    std::string Text() const { return record->gameSections[0].text; }

    GameApplication application;
    std::unique_ptr<CrashRecord> record;
};

TEST_F(GameCrashReportTest, NothingWithoutAMapManager)
{
    application.WriteCrashReport(record.get());
    EXPECT_EQ(Text(), "");
}

TEST_F(GameCrashReportTest, TablesThatLoadedSaySuccessAndFailedOnesSayFailed)
{
    g_mapManager = CreateWorldObject<MapManager>();
    application.WriteCrashReport(record.get());
    EXPECT_EQ(Text(), "シーン : - (- @0)\nマップ : - (- @0-0)\nレイアウト : -\nプレイヤー : -\n"
                      "ツールモード : - (-)\nDataTable : Success\n");
    DataTableManager* tables = DataTableManager::Create();
    DataTableManager::OnRootListFinished(tables, nullptr, Resource::kResultLoaded + 1);
    ASSERT_TRUE(tables->HasFailed());
    record = std::make_unique<CrashRecord>();
    application.WriteCrashReport(record.get());
    EXPECT_NE(Text().find("DataTable : Failed\n"), std::string::npos);
}

TEST_F(GameCrashReportTest, QuestEventAndRestrictionLines)
{
    g_mapManager = CreateWorldObject<MapManager>();
    g_questManager = CreateWorldObject<QuestManager>();
    g_questManager->SetMainQuestSequence(42);
    g_eventDirector = CreateWorldObject<EventDirector>();
    g_featureRestrictions = CreateWorldObject<FeatureRestrictions>();
    g_featureRestrictions->SetBits(0x8000000000000001ull);
    application.WriteCrashReport(record.get());
    EXPECT_NE(Text().find("MainQuestSequence: 42\n"), std::string::npos);
    EXPECT_EQ(Text().find("EventTimelineId"), std::string::npos);
    EXPECT_NE(Text().find("UserCondition :  10000000 00000000 00000000 00000000 00000000 00000000 "
                          "00000000 00000001\n"),
              std::string::npos)
        << Text();
    g_eventDirector->SetCurrentEvent(true, 77);
    record = std::make_unique<CrashRecord>();
    application.WriteCrashReport(record.get());
    EXPECT_NE(Text().find("EventTimelineId : 77\n"), std::string::npos);
}

TEST_F(GameCrashReportTest, TheGameDataBlocksAndTheSystemConfigurationGoIntoTheDataArea)
{
    g_mapManager = CreateWorldObject<MapManager>();
    application.WriteCrashReport(record.get());
    EXPECT_EQ(record->dataBlocks.cursor, 0u);  // no game data: no blocks

    g_gameData = CreateWorldObject<GameData>();
    g_gameData->SystemConfig().display.width = 1920;
    record = std::make_unique<CrashRecord>();
    application.WriteCrashReport(record.get());
    const ReportDataArea& area = record->dataBlocks;
    const uint32_t saveBlock = 16 + SerializeGameSaveBlocks(g_gameData->SaveBlocks(), nullptr, 0);
    const uint32_t flagsBlock = 16 + 4;
    const uint32_t configSize = SerializeSystemConfiguration(g_gameData->SystemConfig(), nullptr, 0);
    EXPECT_EQ(area.lastBlockStart, saveBlock + flagsBlock);
    EXPECT_EQ(area.lastBlockLength, configSize + 16);
    EXPECT_EQ(area.cursor, saveBlock + flagsBlock + 1336);
    EXPECT_EQ(area.freeBytes, ReportDataArea::kCapacity - area.cursor);

    // Too little room left for the configuration: the game data's blocks only.
    record = std::make_unique<CrashRecord>();
    record->dataBlocks.freeBytes = saveBlock + flagsBlock + 1335;
    application.WriteCrashReport(record.get());
    EXPECT_EQ(record->dataBlocks.cursor, saveBlock + flagsBlock);
    EXPECT_EQ(record->dataBlocks.freeBytes, 1335u);
}

} // namespace
