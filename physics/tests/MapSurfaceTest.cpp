#include "physics/MapSurface.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"
#include "world/WorldSectorGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> MapSurfaceWords(std::initializer_list<uint32_t> words) { return TableWriter::Record(words); }

uint32_t MapSurfaceFloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// A surface row of data table 82 whose override index (signed byte 41) is `index`.
std::vector<uint8_t> SurfaceRow(int8_t index)
{
    std::vector<uint8_t> record(48, 0);
    record[41] = static_cast<uint8_t>(index);
    return record;
}

// A map row of data table 11 naming map surface row `surfaceRow` in its column 14.
std::vector<uint8_t> MapRow(uint32_t surfaceRow)
{
    std::vector<uint8_t> record(64, 0);
    std::memcpy(record.data() + 56, &surfaceRow, 4);
    return record;
}

class MapSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({11, 82, 674}));
        TableWriter maps(1);
        maps.AddRow({5}, MapRow(3));
        maps.AddRow({6}, MapRow(4));
        maps.AddRow({7}, MapRow(99));
        ASSERT_TRUE(tables.Fill(11, maps));
        TableWriter surfaces(1);
        surfaces.AddRow({9}, SurfaceRow(0));
        surfaces.AddRow({10}, SurfaceRow(-1));
        surfaces.AddRow({11}, SurfaceRow(5));
        surfaces.AddRow({12}, SurfaceRow(1));
        ASSERT_TRUE(tables.Fill(82, surfaces));
        TableWriter mapSurfaces(1);
        // Row 3: a list of three colours right after the four fixed words, threshold 0.5.
        mapSurfaces.AddRow({3}, MapSurfaceWords({0, 16, 3, MapSurfaceFloatBits(0.5f), 0x00123456u, 0, 0x00ABCDEFu}));
        // Row 4: its list offset points far past the table's end.
        mapSurfaces.AddRow({4}, MapSurfaceWords({0, 0x7FFFFF00u, 2, MapSurfaceFloatBits(0.5f)}));
        ASSERT_TRUE(tables.Fill(674, mapSurfaces));
        grid = CreateWorldObject<WorldSectorGrid>();
        g_worldSectorGrid = grid;
    }
    void TearDown() override
    {
        DestroyWorldObject(grid);
        tables.Close();
    }

    TestTableSet tables;
    WorldSectorGrid* grid = nullptr;
};

TEST_F(MapSurfaceTest, OverridesOfTheCurrentMap)
{
    struct Case {
        uint32_t mapRow;
        uint32_t surface;
        uint32_t expected;
    };
    const uint32_t colour = 0x44332211u;
    const Case cases[] = {
        {5, 9, 0xFF123456u},                   // entry 0, top byte forced
        {5, 12, colour},                       // entry 1 is 0: no override
        {5, 10, colour},                       // the surface has no override index
        {5, 11, colour},                       // index 5 past the three entries
        {5, 77, colour},                       // no surface row
        {7, 9, colour},                        // the map names no map surface row
        {6, 9, colour},                        // a list outside the table reads as empty
        {WorldSectorGrid::kNoMapRow, 9, colour},  // no map loaded
    };
    for (const Case& c : cases) {
        grid->SetCurrentMapRow(c.mapRow);
        EXPECT_EQ(SurfaceColourForMap(c.surface, colour), c.expected) << c.mapRow << " " << c.surface;
    }
}

TEST_F(MapSurfaceTest, ThresholdOfTheCurrentMap)
{
    grid->SetCurrentMapRow(5);
    EXPECT_TRUE(IsAboveMapSurfaceThreshold(0.6f));
    EXPECT_FALSE(IsAboveMapSurfaceThreshold(0.5f));
    grid->SetCurrentMapRow(7);
    EXPECT_FALSE(IsAboveMapSurfaceThreshold(100.0f));
    grid->SetCurrentMapRow(WorldSectorGrid::kNoMapRow);
    EXPECT_FALSE(IsAboveMapSurfaceThreshold(100.0f));
}

}  // namespace
