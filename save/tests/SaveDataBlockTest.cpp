#include "save/SaveDataBlock.h"

#include "platform/core/ReportDataArea.h"
#include "save/GameData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>

namespace {

uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

SystemConfiguration ChangedConfiguration()
{
    SystemConfiguration configuration;
    configuration.display.windowType = kWindowTypeFullscreen;
    configuration.display.width = 2560;
    configuration.display.height = 1440;
    configuration.display.isDisableVSync = true;
    configuration.display.adapterId = 0x1122334455667788ull;
    configuration.graphics.frameRateNumerator = 6000;
    return configuration;
}

TEST(SaveDataBlockTest, TheSystemConfigurationBlockHasItsHeaderAndTakes1336Bytes)
{
    auto area = std::make_unique<ReportDataArea>();
    area->cursor = 100;
    area->freeBytes = ReportDataArea::kCapacity - 100;
    const SystemConfiguration configuration = ChangedConfiguration();
    ASSERT_TRUE(WriteSystemConfigurationBlock(*area, configuration));

    const uint32_t size = SerializeSystemConfiguration(configuration, nullptr, 0);
    const uint8_t* block = area->bytes + 100;
    EXPECT_EQ(ReadU32(block), 16u);
    EXPECT_EQ(ReadU32(block + 4), crc32(0, block + 16, size));
    EXPECT_EQ(ReadU32(block + 8), 0x0C044C6Du);
    EXPECT_EQ(ReadU32(block + 12), size);
    EXPECT_EQ(ReadU32(block + 16), static_cast<uint32_t>(kWindowTypeFullscreen));
    EXPECT_EQ(area->cursor, 100u + 1336u);
    EXPECT_EQ(area->freeBytes, ReportDataArea::kCapacity - 100 - 1336);
    EXPECT_EQ(area->lastBlockStart, 100u);
    EXPECT_EQ(area->lastBlockLength, size + 16);

    // A changed field changes the checksum.
    SystemConfiguration other = configuration;
    other.graphics.frameRateDenominator = 1001;
    auto second = std::make_unique<ReportDataArea>();
    ASSERT_TRUE(WriteSystemConfigurationBlock(*second, other));
    EXPECT_NE(ReadU32(second->bytes + 4), ReadU32(block + 4));
}

TEST(SaveDataBlockTest, WithoutRoomFor1336BytesNothingIsWritten)
{
    auto area = std::make_unique<ReportDataArea>();
    area->cursor = ReportDataArea::kCapacity - 1335;
    area->freeBytes = 1335;
    EXPECT_FALSE(WriteSystemConfigurationBlock(*area, ChangedConfiguration()));
    EXPECT_EQ(area->cursor, ReportDataArea::kCapacity - 1335);
    EXPECT_EQ(area->freeBytes, 1335u);
    EXPECT_EQ(area->lastBlockLength, 0u);
    for (uint32_t at = area->cursor; at < ReportDataArea::kCapacity; ++at)
        ASSERT_EQ(area->bytes[at], 0u);

    area->cursor = ReportDataArea::kCapacity - 1336;
    area->freeBytes = 1336;
    EXPECT_TRUE(WriteSystemConfigurationBlock(*area, ChangedConfiguration()));
    EXPECT_EQ(area->freeBytes, 0u);
    EXPECT_EQ(area->cursor, ReportDataArea::kCapacity);
}

TEST(SaveDataBlockTest, ABlockCountsOnlyWhenItsDataFitsTheRoomAfterTheHeader)
{
    struct Case {
        uint32_t dataSize;
        bool counts;
    };
    const Case cases[] = {{1320, true}, {1321, false}, {0, true}};
    for (const Case& c : cases) {
        auto area = std::make_unique<ReportDataArea>();
        for (uint32_t i = 0; i < 1320; ++i)
            area->bytes[16 + i] = static_cast<uint8_t>(i * 7);
        EXPECT_EQ(CommitSaveDataBlock(*area, 1336, c.dataSize, kSystemSaveVersion), c.counts) << c.dataSize;
        EXPECT_EQ(area->cursor, c.counts ? 1336u : 0u);
        EXPECT_EQ(area->freeBytes, ReportDataArea::kCapacity - (c.counts ? 1336u : 0u));
        EXPECT_EQ(area->lastBlockLength, c.counts ? c.dataSize + 16 : 0u);
        if (c.counts) {
            EXPECT_EQ(ReadU32(area->bytes + 4), crc32(0, area->bytes + 16, c.dataSize));
        }
    }
}

TEST(SaveDataBlockTest, TheGameDataWritesItsSaveAndConfigurationBlocksWhileTheyFit)
{
    GameData* data = CreateWorldObject<GameData>();
    ASSERT_NE(data, nullptr);
    data->SaveBlocks().flags = 0x40;
    ASSERT_TRUE(data->SaveBlocks().dlcItems.Insert(9));
    data->SystemFlags() = 0xA5;
    auto area = std::make_unique<ReportDataArea>();
    data->WriteReportBlocks(*area, GameDataReportBlocks::GameSave);
    const uint32_t saveSize = SerializeGameSaveBlocks(data->SaveBlocks(), nullptr, 0);
    EXPECT_EQ(area->cursor, saveSize + 16);
    EXPECT_EQ(ReadU32(area->bytes + 4), crc32(0, area->bytes + 16, saveSize));
    EXPECT_EQ(ReadU32(area->bytes + 16), 0x40u);

    data->WriteReportBlocks(*area, GameDataReportBlocks::Configuration);
    EXPECT_EQ(area->lastBlockStart, saveSize + 16);
    EXPECT_EQ(area->lastBlockLength, 20u);
    EXPECT_EQ(ReadU32(area->bytes + saveSize + 32), 0xA5u);

    // An area with room for the header only keeps its state.
    area->freeBytes = 19;
    const uint32_t cursor = area->cursor;
    data->WriteReportBlocks(*area, GameDataReportBlocks::Configuration);
    EXPECT_EQ(area->cursor, cursor);
    EXPECT_EQ(area->freeBytes, 19u);
    DestroyWorldObject(data);
}

}  // namespace
