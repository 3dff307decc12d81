#include "world/WorldSectorGrid.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldSectorGridTest, WorldPointsBecomePositionsOfTheirWorld)
{
    WorldSectorGrid grid;
    WorldPosition position;
    EXPECT_TRUE(grid.MakeWorldPosition(&position, 1, 1.5, -2.0, 1000000.25));
    EXPECT_EQ(position.sector, nullptr);
    EXPECT_FLOAT_EQ(position.local.x, 1.5f);
    EXPECT_FLOAT_EQ(position.local.z, 1000000.25f);
    EXPECT_FALSE(grid.MakeWorldPosition(&position, 2, Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_FALSE(grid.MakeWorldPosition(&position, -1, Vector3{}));
    EXPECT_FLOAT_EQ(position.local.y, 0.0f);

    // Rebasing in place keeps the world point.
    position.local = Vector3{4.0f, 5.0f, 6.0f};
    position.sectorWord = 9;
    EXPECT_TRUE(grid.RebaseWorldPosition(&position, 0, position));
    EXPECT_FLOAT_EQ(position.local.y, 5.0f);
    EXPECT_EQ(position.sectorWord, 0u);
}

}  // namespace
