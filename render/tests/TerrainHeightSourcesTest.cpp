#include "render/TerrainHeightSources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every cell exists; the lookup remembers its key and reports the tile column as attribute.
class KeyedTerrain final : public TerrainResource {
public:
    bool LookupCell(Layer layer, const uint16_t key[4], float heights[4], uint32_t* attribute) const override
    {
        std::memcpy(lastKey, key, sizeof(lastKey));
        lastLayer = layer;
        for (int i = 0; i < 4; ++i) {
            heights[i] = DecodeHeight(static_cast<uint16_t>(i == 0 ? 65535 : 0));
        }
        *attribute = key[0];
        return true;
    }
    mutable uint16_t lastKey[4] = {};
    mutable Layer lastLayer = kGround;
};

class TerrainHeightSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        terrain->sampleBorder = 5;
        terrain->cellBorder = 2;
        terrain->tileCount = 4;
        terrain->baseHeight = -100.0f;
        terrain->ranges[0][0] = -50.0f;
        terrain->ranges[0][1] = 600.0f;
        terrain->ranges[1][0] = 1.0f;
        terrain->ranges[1][1] = 2.0f;
    }
    void TearDown() override { terrain->Release(); }

    KeyedTerrain* terrain = new KeyedTerrain();
};

TEST_F(TerrainHeightSourcesTest, CellsAreOffsetByTheSampleBorderAndBoundedByTheTiles)
{
    GroundHeightSource ground(terrain);
    float heights[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    uint32_t attribute = 99;
    EXPECT_FALSE(ground.QueryCell(-6, 0, heights, &attribute));
    EXPECT_EQ(attribute, 99u) << "a missing cell writes nothing";
    EXPECT_FLOAT_EQ(heights[0], 7.0f);
    ASSERT_TRUE(ground.QueryCell(-5, 0, heights, &attribute));
    EXPECT_EQ(terrain->lastKey[0], 0u);
    EXPECT_EQ(terrain->lastKey[2], 0u);
    EXPECT_EQ(terrain->lastKey[3], 5u);
    EXPECT_FLOAT_EQ(heights[0], -100.0f + 1310.7f);
    EXPECT_FLOAT_EQ(heights[1], -100.0f);

    ASSERT_TRUE(ground.QueryCell(130, 200, heights, &attribute));
    EXPECT_EQ(terrain->lastKey[0], 1u);  // 135 >> 7
    EXPECT_EQ(terrain->lastKey[1], 1u);  // 205 >> 7
    EXPECT_EQ(terrain->lastKey[2], 7u);
    EXPECT_EQ(terrain->lastKey[3], 77u);
    EXPECT_FALSE(ground.QueryCell(512 - 5, 0, heights, &attribute));
    EXPECT_TRUE(ground.QueryCell(511 - 5, 0, heights, &attribute));

    SecondHeightSource second(terrain);
    second.QueryCell(0, 0, heights, &attribute);
    EXPECT_EQ(terrain->lastLayer, TerrainResource::kSecond);
    int32_t columns = 0;
    int32_t rows = 0;
    second.GetResolution(&columns, &rows);
    EXPECT_EQ(columns, 512);
    EXPECT_EQ(rows, 512);
    float lowest = 0.0f;
    float highest = 0.0f;
    second.GetHeightRange(&lowest, &highest);
    EXPECT_FLOAT_EQ(lowest, 1.0f);
    EXPECT_FLOAT_EQ(highest, 2.0f);
}

TEST_F(TerrainHeightSourcesTest, BlockRangesComeFromTheLayersRecordWordsAndStayInsideTheRecords)
{
    std::vector<uint8_t> records(TerrainResource::kBlockRecordSize * 16, 0);
    // Block (3, 1): index (2 + 1) x 4 + 2 + 3 - 4 = 13.
    uint8_t* record = records.data() + 13 * TerrainResource::kBlockRecordSize;
    const uint16_t ground[2] = {0, 65535};
    const uint16_t second[2] = {65535, 65535};
    std::memcpy(record + 8, ground, sizeof(ground));
    std::memcpy(record + 268, second, sizeof(second));
    terrain->SetBlockRecords(records);

    float lowest = 0.0f;
    float highest = 0.0f;
    GroundHeightSource(terrain).GetBlockRange(3, 1, &lowest, &highest);
    EXPECT_FLOAT_EQ(lowest, -100.0f);
    EXPECT_FLOAT_EQ(highest, 1210.7f);
    SecondHeightSource(terrain).GetBlockRange(3, 1, &lowest, &highest);
    EXPECT_FLOAT_EQ(lowest, 1210.7f);
    // Outside the records: the layer's whole range, nothing read out of bounds.
    GroundHeightSource(terrain).GetBlockRange(-100, 0, &lowest, &highest);
    EXPECT_FLOAT_EQ(lowest, -50.0f);
    EXPECT_FLOAT_EQ(highest, 600.0f);
    GroundHeightSource(terrain).GetBlockRange(0, 1000, &lowest, &highest);
    EXPECT_FLOAT_EQ(highest, 600.0f);
}

TEST_F(TerrainHeightSourcesTest, SurfaceAnswersOfBothLayers)
{
    GroundHeightSource none;
    EXPECT_EQ(none.GetSurfaceId(0x1203u), 0u);
    EXPECT_EQ(none.GetSurfaceColour(0x1203u), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(none.GetSurfaceValue(0xFF03u), 0.0f);

    terrain->surfaces = {{4, 0x11223344u}, {9, 0x55667788u}};
    GroundHeightSource ground(terrain);
    EXPECT_EQ(ground.GetSurfaceId(0x0001u), 9u);
    EXPECT_EQ(ground.GetSurfaceColour(0x0000u), 0x11223344u);
    EXPECT_EQ(ground.GetSurfaceId(0x0007u), 0u) << "no entry";
    EXPECT_FLOAT_EQ(ground.GetSurfaceValue(0xFF00u), 1.0f);

    SecondHeightSource second;
    EXPECT_EQ(second.GetSurfaceId(0), 15u);
    EXPECT_EQ(second.GetSurfaceColour(0), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(second.GetSurfaceValue(0), 1.0f);
}

}  // namespace
