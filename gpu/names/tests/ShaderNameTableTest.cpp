#include "gpu/names/ShaderNameTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class ShaderNameTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.Initialize(ShaderNameTable::kConstantBufferCapacity)); }
    ShaderNameTable table;
};

TEST_F(ShaderNameTableTest, IdsFollowFirstRequestOrderAndRepeat)
{
    EXPECT_EQ(table.GetId("cMaterial"), 0);
    EXPECT_EQ(table.GetId("cWind"), 1);
    EXPECT_EQ(table.GetId("cMaterial"), 0);
    EXPECT_EQ(table.Count(), 2);
}

TEST_F(ShaderNameTableTest, FullTableRefusesNewNamesButServesStoredOnes)
{
    for (int i = 0; i < 160; ++i)
        ASSERT_EQ(table.GetId("cBuffer" + std::to_string(i)), i);
    EXPECT_EQ(table.GetId("cOneTooMany"), ShaderNameTable::kNoId);
    EXPECT_EQ(table.Count(), 160);
    EXPECT_EQ(table.GetId("cBuffer17"), 17);
    // The refused name was not stored: asking again is still refused.
    EXPECT_EQ(table.GetId("cOneTooMany"), ShaderNameTable::kNoId);
}

TEST_F(ShaderNameTableTest, NamesSharingAHashKeepDistinctIds)
{
    ASSERT_EQ(ShaderNameTable::Hash("cName1db4a7"), ShaderNameTable::Hash("cName296765"));
    EXPECT_EQ(table.GetId("cName1db4a7"), 0);
    EXPECT_EQ(table.GetId("cName296765"), 1);
    EXPECT_EQ(table.GetId("cName1db4a7"), 0);
    EXPECT_EQ(table.GetId("cName296765"), 1);
}

TEST_F(ShaderNameTableTest, EmptyNameHashesToTheBasisAndGetsAnId)
{
    EXPECT_EQ(ShaderNameTable::Hash(""), 0x811C9DC5u);
    EXPECT_EQ(table.GetId("cFirst"), 0);
    EXPECT_EQ(table.GetId(""), 1);
    EXPECT_EQ(table.GetId(""), 1);
}

TEST_F(ShaderNameTableTest, ClearEmptiesTheTable)
{
    table.GetId("cA");
    table.Clear();
    EXPECT_EQ(table.Capacity(), 0);
    EXPECT_EQ(table.GetId("cA"), ShaderNameTable::kNoId);
    ASSERT_TRUE(table.Initialize(4));
    EXPECT_EQ(table.GetId("cB"), 0);
}

TEST_F(ShaderNameTableTest, ThreadsAskingTheSameNamesAgreeOnTheirIds)
{
    std::vector<std::vector<uint16_t>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                seen[t].push_back(table.GetId("cShared" + std::to_string((i * 7 + t) % 100)));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(table.Count(), 100);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(seen[t][i], table.GetId("cShared" + std::to_string((i * 7 + t) % 100)));
}

}  // namespace
