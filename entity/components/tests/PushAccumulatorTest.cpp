#include "entity/components/PushAccumulator.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/tables/DataTable.h"
#include "entity/components/CharacterComponent.h"
#include "tools/content/TableWriter.h"

namespace {

TEST(PushAccumulatorTest, NeverLongerThanTheLongestPushAndOpposedHalved)
{
    PushAccumulator same;
    same.Add(Vector3{1.0f, 0.0f, 0.0f});
    same.Add(Vector3{1.0f, 0.0f, 0.0f});
    Vector3 r = same.Resolve();
    EXPECT_FLOAT_EQ(r.x, 1.0f) << "two equal pushes do not add up";
    EXPECT_EQ(same.opposed, 0);

    PushAccumulator against;
    against.Add(Vector3{2.0f, 0.0f, 0.0f});
    against.Add(Vector3{-1.0f, 0.0f, 0.0f});
    r = against.Resolve();
    EXPECT_EQ(against.opposed, 1);
    EXPECT_FLOAT_EQ(r.x, 0.5f);

    PushAccumulator empty;
    r = empty.Resolve();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
}

// Push-class rows of data table 621: {priority, list offset, list count, listed ids...}.
class PushClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableWriter writer(1);
        writer.AddRow({1}, TableWriter::Record({0, 5, 16, 0, 0}));
        writer.AddRow({2}, TableWriter::Record({0, 5, 16, 1, 3}));  // yields to class 3
        writer.AddRow({3}, TableWriter::Record({0, 9, 0, 0, 0}));   // higher priority
        writer.AddRow({4}, TableWriter::Record({0, 5, 16, 1000, 0}));  // a list past the row: not followed
        bytes = writer.Build();
        ASSERT_EQ(table.Build(bytes.data(), bytes.size()), 0);
    }
    void TearDown() override { table.Release(); }
    bool Ratios(uint32_t own, float ownMass, uint32_t other, float otherMass, float* self, float* them)
    {
        return ComputePushRatios(table.FindRow(own), own, ownMass, table.FindRow(other), other, otherMass, self, them);
    }
    std::vector<uint8_t> bytes;
    DataTable table;
};

TEST_F(PushClasses, RatiosByListPriorityAndMass)
{
    float self = -1.0f;
    float other = -1.0f;
    ASSERT_TRUE(Ratios(1, 20.0f, 1, 60.0f, &self, &other));
    EXPECT_FLOAT_EQ(self, 0.75f) << "the lighter takes the larger share";
    EXPECT_FLOAT_EQ(other, 0.25f);
    ASSERT_TRUE(Ratios(2, 20.0f, 3, 60.0f, &self, &other));
    EXPECT_FLOAT_EQ(self, 0.0f) << "a class that lists the other stands still";
    EXPECT_FLOAT_EQ(other, 1.0f);
    ASSERT_TRUE(Ratios(3, 20.0f, 2, 60.0f, &self, &other));
    EXPECT_FLOAT_EQ(self, 1.0f);
    EXPECT_FLOAT_EQ(other, 0.0f);
    ASSERT_TRUE(Ratios(1, 0.0f, 1, 0.0f, &self, &other));
    EXPECT_FLOAT_EQ(self, 0.5f);
    ASSERT_TRUE(Ratios(1, 10.0f, 1, 0.0f, &self, &other));
    EXPECT_FLOAT_EQ(self, 0.0f);
    EXPECT_FLOAT_EQ(other, 1.0f);
    ASSERT_TRUE(Ratios(4, 10.0f, 1, 10.0f, &self, &other));
    EXPECT_FLOAT_EQ(self, 0.5f) << "an oversized list is ignored";
    self = -1.0f;
    EXPECT_FALSE(Ratios(1, 10.0f, 9, 10.0f, &self, &other));
    EXPECT_EQ(self, -1.0f);
}

TEST(PushClassTest, TheFirstNonZeroOverrideIsTheClass)
{
    CharacterComponent c;
    c.pushClassRowId = 7;
    EXPECT_EQ(c.GetPushClass(), 7u);
    c.pushClassOverrides[3] = 4;
    c.pushClassOverrides[5] = 5;
    EXPECT_EQ(c.GetPushClass(), 4u);
    float self = 0.0f;
    float other = 1.0f;
    CharacterComponent d;
    EXPECT_FALSE(c.GetPushRatios(&self, &other, 1.0f, d, 1.0f)) << "no table 621 loaded";
    EXPECT_FLOAT_EQ(self, 1.0f);
    EXPECT_FLOAT_EQ(other, 0.0f);
}

}  // namespace
