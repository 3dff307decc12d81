#include "entity/scene/SpawnSchedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "entity/core/tests/EntityTestFixture.h"

namespace {

using namespace entity_test;

uint32_t F(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}

std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words, const std::vector<uint8_t>& tail = {})
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// A row of table 850: {-, -, near, far, base, reuse, preference, edge 7, edge 8, grid row} and the
// six test bytes 40 to 45 (distance, on screen, off screen, separation, reuse, screen enable).
std::vector<uint8_t> SelectionRow(float nearTerm, float farTerm, float base, uint32_t gridRow,
                                  std::vector<uint8_t> testBytes, float edge7 = 0.0f, float edge8 = 0.0f)
{
    testBytes.resize(8, 0);
    return Bytes({0, 0, F(nearTerm), F(farTerm), F(base), F(1.0f), 0, F(edge7), F(edge8), gridRow}, testBytes);
}

bool ShownPoints(uint32_t index, void* context)
{
    const auto* shown = static_cast<const std::vector<bool>*>(context);
    return index < shown->size() && (*shown)[index];
}

class SpawnChoiceTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {850, 1147, 1148};
        EntityFixture::SetUp();
        TableWriter selections(1);
        selections.AddRow({1}, SelectionRow(5, 5, 5, 0, {1, 0, 0, 0, 0, 1}));      // distance, no screen test
        selections.AddRow({2}, SelectionRow(0, 0, 1, 0, {0, 1, 0, 0, 0, 1}));      // on screen
        selections.AddRow({3}, SelectionRow(0, 0, 1, 0, {0, 1, 1, 0, 0, 1}));      // both: no screen test
        selections.AddRow({4}, SelectionRow(0, 0, 1, 0, {0, 0, 0, 0, 0, 0}, 0.5f, -0.5f));  // sector
        selections.AddRow({5}, SelectionRow(5, 5, 5, 7, {1, 1, 0, 0, 0, 1}));      // grid
        selections.AddRow({6}, SelectionRow(5, 5, 5, 8, {1, 0, 0, 0, 0, 1}));      // grid row with grid id 0
        Fill(850, selections);
        TableWriter grids(1);
        grids.AddRow({7}, Bytes({0, F(4.0f), F(2.0f), 30, F(2.0f), F(10.0f)}));
        grids.AddRow({8}, Bytes({0, F(4.0f), F(2.0f), 0, 0, 0}));
        Fill(1148, grids);
        // Grid 30: two lines of four cells.
        TableWriter lines(2);
        lines.AddRow({30, 0}, Bytes({0, 12, 4}, {1, 2, 0, 8}));
        lines.AddRow({30, 1}, Bytes({0, 12, 4}, {5, 6, 7, 9}));
        Fill(1147, lines);
    }
    SpawnPointRecord records[8];
    uint32_t index = 99;
};

TEST_F(SpawnChoiceTest, PreparingARowSwitchesItsTestsByItsBytesAndItsGrid)
{
    struct Case {
        uint32_t row;
        bool distance, screen, sector, random, grid;
    };
    const Case cases[] = {
        {1, true, false, false, true, false},
        {2, false, true, false, false, false},
        {3, false, false, false, true, false},
        {4, false, false, true, true, false},
        {5, false, false, false, false, true},
        {6, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SpawnSelection selection;
        ASSERT_TRUE(PrepareSpawnSelection(c.row, &selection)) << c.row;
        EXPECT_EQ(selection.distanceTest, c.distance) << c.row;
        EXPECT_EQ(selection.screenTest, c.screen) << c.row;
        EXPECT_EQ(selection.sectorTest, c.sector) << c.row;
        EXPECT_EQ(selection.randomTerm, c.random && !c.distance && !c.screen) << c.row;
        EXPECT_EQ(selection.hasGrid, c.grid) << c.row;
    }
    SpawnSelection grid;
    ASSERT_TRUE(PrepareSpawnSelection(5, &grid));
    EXPECT_FLOAT_EQ(grid.grid.halfDepth, 2.0f);
    EXPECT_FLOAT_EQ(grid.grid.weightScale, 0.5f);
    EXPECT_EQ(grid.grid.cellsPerLine, 4u);
    EXPECT_EQ(grid.grid.lineCount, 2u);
    EXPECT_EQ(grid.grid.weights[7], 9);
    SpawnSelection none;
    EXPECT_FALSE(PrepareSpawnSelection(99, &none));
}

TEST_F(SpawnChoiceTest, TheScreenTestKeepsShownPointsAndPrefersThoseAlongTheView)
{
    SpawnSelection selection;
    ASSERT_TRUE(PrepareSpawnSelection(2, &selection));
    std::vector<bool> shown = {false, true, true};
    SpawnView view;
    view.cameraForward = {0.0f, 1.0f};
    view.isOnScreen = &ShownPoints;
    view.context = &shown;
    const SpawnPlanePoint points[] = {{0.0f, 10.0f}, {5.0f, 5.0f}, {0.5f, 10.0f}};
    ASSERT_TRUE(PickSpawnPoint(&selection, 1, records, points, 3, SpawnPlanePoint{}, nullptr, 0, &index, &view));
    EXPECT_EQ(index, 2u) << "point 0 is off screen; point 2 lies closer to the view direction";
    EXPECT_FALSE(records[0].valid);

    EXPECT_FALSE(PickSpawnPoint(&selection, 1, records, points, 3, SpawnPlanePoint{}, nullptr, 0, &index))
        << "no camera: the row is passed over";
}

TEST_F(SpawnChoiceTest, TheSectorTestScoresThePointsBetweenItsEdgesByTheirNearnessToItsMiddle)
{
    SpawnSelection selection;
    ASSERT_TRUE(PrepareSpawnSelection(4, &selection));
    selection.randomTerm = false;
    SpawnView view;
    view.cameraPosition = {0.0f, -1.0f};
    view.cameraForward = {0.0f, 1.0f};
    // The sector runs from yaw -0.5 to +0.5 about the forward; its middle is straight ahead.
    const SpawnPlanePoint points[] = {{-3.0f, 2.0f}, {-1.0f, 4.0f}, {0.2f, 9.0f}, {3.0f, -1.0f}};
    ASSERT_TRUE(PickSpawnPoint(&selection, 1, records, points, 4, SpawnPlanePoint{}, nullptr, 0, &index, &view));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(records[0].valid) << "beyond the negative edge";
    EXPECT_TRUE(records[1].valid);
    EXPECT_FALSE(records[3].valid) << "behind the camera";
    EXPECT_GT(records[2].score, records[1].score);
    EXPECT_NEAR(records[2].score, 1.0f - std::atan2(0.2f, 10.0f) / 0.5f, 1e-4f);
}

TEST_F(SpawnChoiceTest, TheGridWeighsThePointsAlongTheAxisTheDistanceFromTheOriginPicks)
{
    SpawnSelection selection;
    ASSERT_TRUE(PrepareSpawnSelection(5, &selection));
    SpawnView view;
    view.hasPlacement = true;
    view.viewForward = {0.0f, 1.0f};
    view.towardOrigin = {1.0f, 0.0f};
    view.originDistance = 5.0f;  // within the threshold of 10: the view forward is the axis
    const SpawnPlanePoint player{};
    // Along the axis (z) d runs from +2 (column 0) to -2 (column 3); across it (x) b from +1
    // (line 0) to -1 (line 1).
    const SpawnPlanePoint points[] = {{0.5f, 1.5f}, {-0.5f, -1.5f}, {0.0f, 3.0f}, {-0.5f, 0.5f}, {0.5f, -0.5f}};
    ASSERT_TRUE(PickSpawnPoint(&selection, 1, records, points, 5, player, nullptr, 0, &index, &view));
    EXPECT_FLOAT_EQ(records[0].score, 1.0f * 0.5f);
    EXPECT_FLOAT_EQ(records[1].score, 9.0f * 0.5f);
    EXPECT_FALSE(records[2].valid) << "outside the grid";
    EXPECT_FLOAT_EQ(records[3].score, 6.0f * 0.5f);
    EXPECT_FALSE(records[4].valid) << "a cell of weight 0";
    EXPECT_EQ(index, 1u);

    view.originDistance = 20.0f;  // beyond the threshold: the axis points towards the origin (x)
    const SpawnPlanePoint across[] = {{1.5f, 0.5f}, {-1.5f, -0.5f}};
    ASSERT_TRUE(PickSpawnPoint(&selection, 1, records, across, 2, player, nullptr, 0, &index, &view));
    EXPECT_FLOAT_EQ(records[0].score, 5.0f * 0.5f);
    EXPECT_FLOAT_EQ(records[1].score, 8.0f * 0.5f);
    EXPECT_EQ(index, 1u);

    view.hasPlacement = false;
    EXPECT_FALSE(PickSpawnPoint(&selection, 1, records, across, 2, player, nullptr, 0, &index, &view))
        << "without a placement the grid row is passed over";
}

}  // namespace
