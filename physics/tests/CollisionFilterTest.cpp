#include "physics/CollisionFilter.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

#include <gtest/gtest.h>

namespace {

TEST(CollisionFilter, ToFilterWordPacksGroupMembershipAndLayers)
{
    struct Case {
        CollisionFilter filter;
        CollisionFilterWord word;
    } cases[] = {
        {{17, 0, 0}, 1},                                   // group 17 keeps 1
        {{0, 0, 0x10000}, 1u << 4},                        // world 1, first layer: layer bit 0
        {{0, 0, 1}, 1u << 14},                             // world 0, first layer: layer bit 10
        {{0, 0x2, 0}, 1u << 4},                            // membership bit 1 -> word bit 4
        {{0, 0x7FE, 0}, 0x3FFu << 4},                      // membership bits 1-10 -> bits 4-13
        {{0, 0x800, 0}, 0},                                // membership bit 11 is dropped
        {{3, 0x2, 0x8000}, 3u | 1u << 4 | 1u << 29},       // world 0 layer 15 -> bit 29
        {{0, 0, 0x3FFFFFFull << 16}, 0x3FFFFFF0u},         // all 26 layers of world 1
        {{0, 0, 0x1ull << 42}, 0},                         // bit 42 carries no layer
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter.ToFilterWord(), c.word) << std::hex << c.filter.collideWith;
}

TEST(CollisionFilter, WordsCollideByGroupsUnlessOneIsSwitchedOff)
{
    const CollisionFilterWord groupOneSeesTwo = 1 | (1u << 1) << 4;
    const CollisionFilterWord groupTwoSeesOne = 2 | (1u << 0) << 4;
    const CollisionFilterWord groupTwoBlind = 2;
    EXPECT_TRUE(FilterWordsCollide(groupOneSeesTwo, groupTwoSeesOne));
    EXPECT_FALSE(FilterWordsCollide(groupOneSeesTwo, groupTwoBlind));
    EXPECT_FALSE(FilterWordsCollide(groupOneSeesTwo | kFilterNoPairs, groupTwoSeesOne));
    EXPECT_FALSE(FilterWordsCollide(groupOneSeesTwo, groupTwoSeesOne | kFilterDisabled));
    EXPECT_TRUE(FilterWordsCollide(0, groupTwoBlind));
    EXPECT_EQ(FilterWordOf(MakeShapeUserData(7, 0x1234)), 0x1234u);
    EXPECT_EQ(SurfaceAttributeOf(MakeShapeUserData(7, 0x1234)), 7u);
}

}  // namespace

namespace {

// Rows of the collision-filter table: {content tag, group, membership offset, count,
// collide-with offset, count, entries...}; offsets from the record start.
class CollisionFilterTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({static_cast<int32_t>(kCollisionFilterTable)}));
        TableWriter w(1);
        w.AddRow({1}, TableWriter::Record({0, 3, 24, 2, 32, 3, 33, 2, 65, 63, 0}));
        w.AddRow({2}, TableWriter::Record({0, 4, 24, 100, 24, 1, 5}));                  // membership too long
        w.AddRow({3}, TableWriter::Record({0, 5, static_cast<uint32_t>(-8), 1, 24, 1, 6}));  // before the record
        w.AddRow({4}, TableWriter::Record({0, 6, 0, 0, 24, 4}));                        // into row 5's record
        w.AddRow({5}, TableWriter::Record({0, 7, 0, 0, 0, 0, 1, 2, 3, 4}));
        w.AddRow({6}, TableWriter::Record({0}));                                        // no room for a group
        ASSERT_TRUE(tables.Fill(kCollisionFilterTable, w));
    }

    TestTableSet tables;
};

TEST_F(CollisionFilterTableTest, RowsGiveGroupAndBitsAndBadListsReadAsEmpty)
{
    struct Case {
        uint32_t row;
        uint32_t group;
        uint32_t membership;
        uint64_t collideWith;
    };
    const Case cases[] = {
        {1, 3, (1u << 1) | (1u << 2), (1ull << 1) | (1ull << 63) | 1ull},  // 33 -> 1, 65 -> 1
        {2, 4, 0, 1ull << 5},
        {3, 5, 0, 1ull << 6},
        {4, 6, 0, 0},
        {5, 7, 0, 0},
        {6, 0, 0, 0},
        {0, 0, 0, 0},
        {99, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CollisionFilter filter{9, 9, 9};
        const CollisionFilter& out = CollisionFilter::FromTable(filter, c.row);
        EXPECT_EQ(&out, &filter);
        EXPECT_EQ(filter.group, c.group) << c.row;
        EXPECT_EQ(filter.membership, c.membership) << c.row;
        EXPECT_EQ(filter.collideWith, c.collideWith) << c.row;
    }
}

TEST_F(CollisionFilterTableTest, NoTableGivesTheZeroFilter)
{
    tables.Close();
    CollisionFilter filter{9, 9, 9};
    CollisionFilter::FromTable(filter, 1);
    EXPECT_EQ(filter.group, 0u);
    EXPECT_EQ(filter.membership, 0u);
    EXPECT_EQ(filter.collideWith, 0u);
}

}  // namespace
