#include "world/MapLoader.h"

#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"
#include "world/MapLoadCollision.h"
#include "world/WorldSectorGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Logs what the loader asks of the collision side; its settle job runs until told to finish.
class MapLoaderCollisionLog final : public MapLoadCollision {
public:
    void SetLoadPaused(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
    void SetLoadActivationRadius(float radius) override { log.push_back("radius " + std::to_string(int(radius))); }
    void StartSettleJob() override
    {
        log.push_back("settle");
        settling = true;
    }
    bool IsSettleJobRunning() const override { return settling; }

    std::vector<std::string> log;
    bool settling = false;
};

uint32_t MapLoaderRadiusWord(float radius)
{
    uint32_t word;
    std::memcpy(&word, &radius, sizeof(word));
    return word;
}

TEST(MapLoaderTest, ALoadPausesTheCollisionSideUntilItsSettleJobHasRun)
{
    TestTableSet tables;
    ASSERT_TRUE(tables.Open({static_cast<int32_t>(MapLoader::kMapTable)}));
    TableWriter maps(1);
    maps.AddRow({3}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 0, 0, MapLoaderRadiusWord(120.0f)}));
    maps.AddRow({4}, TableWriter::Record({0, 0, 0, 0, 0, 0, 0, 0, 0, MapLoaderRadiusWord(300.0f)}));
    maps.AddRow({5}, TableWriter::Record({0, 0}));  // too short for the radius
    ASSERT_TRUE(tables.Fill(MapLoader::kMapTable, maps));
    WorldSectorGrid grid;
    g_worldSectorGrid = &grid;
    MapLoaderCollisionLog collision;
    g_mapLoadCollision = &collision;

    MapLoader loader;
    loader.Advance(false);
    EXPECT_TRUE(collision.log.empty()) << "no load: nothing happens";
    grid.SetCurrentMapRow(3);
    loader.Advance(true);
    EXPECT_TRUE(loader.IsHoldingCollision());
    grid.SetCurrentMapRow(4);  // the new map is current once the load ends
    loader.Advance(true);
    loader.Advance(false);
    loader.Advance(false);
    EXPECT_EQ(collision.log, (std::vector<std::string>{"pause", "radius 120", "radius 300", "settle"}));
    EXPECT_TRUE(loader.IsHoldingCollision()) << "paused while the settle job runs";
    collision.settling = false;
    loader.Advance(false);
    EXPECT_EQ(collision.log.back(), "resume");
    EXPECT_FALSE(loader.IsHoldingCollision());

    // A map row too short for the radius, or none, gives 0.
    grid.SetCurrentMapRow(5);
    EXPECT_EQ(MapLoader::CurrentMapActivationRadius(), 0.0f);
    grid.SetCurrentMapRow(WorldSectorGrid::kNoMapRow);
    EXPECT_EQ(MapLoader::CurrentMapActivationRadius(), 0.0f);

    // A load that begins while the settle job still runs keeps the pause.
    collision.log.clear();
    loader.Advance(true);
    loader.Advance(false);
    loader.Advance(true);
    collision.settling = false;
    loader.Advance(true);
    EXPECT_EQ(collision.log, (std::vector<std::string>{"pause", "radius 0", "radius 0", "settle"}));
    EXPECT_TRUE(loader.IsHoldingCollision());
    g_mapLoadCollision = nullptr;
    g_worldSectorGrid = nullptr;
}

}  // namespace
