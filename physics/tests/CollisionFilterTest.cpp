#include "physics/CollisionFilter.h"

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
