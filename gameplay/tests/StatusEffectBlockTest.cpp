#include <gtest/gtest.h>

#include "gameplay/BattleParameters.h"
#include "gameplay/StatusEffectBlock.h"

#include <vector>

#include "data/tables/DataTable.h"
#include "tools/content/TableWriter.h"

namespace {

TEST(StatusEffectBlockTest, ResettingAKindClearsOnlyTheCountersOfThatKind)
{
    StatusEffectBlock block;
    block.SetEntityId(5);
    ASSERT_TRUE(block.Apply(11, 1.0f, 0.0f, 0, 8));
    ASSERT_TRUE(block.Apply(12, 1.0f, 0.0f, 0, 3));
    ASSERT_TRUE(block.Apply(13, 1.0f, 2.0f, 0x4, 8));
    ASSERT_TRUE(block.SetCounter(11, 4, 0x81));
    ASSERT_TRUE(block.SetCounter(12, 6, 0x2));
    ASSERT_TRUE(block.SetCounter(13, 1, 0x1));
    EXPECT_FALSE(block.SetCounter(14, 1, 1)) << "not applied";

    block.ResetCountersOfKind(8);
    EXPECT_EQ(block.Find(11)->counter, 0u);
    EXPECT_EQ(block.Find(11)->flagByte, 0u);
    EXPECT_EQ(block.Find(13)->counter, 0u);
    EXPECT_EQ(block.Find(13)->flagByte, 0u);
    EXPECT_FLOAT_EQ(block.Find(13)->duration, 2.0f) << "the effect itself runs on";
    EXPECT_EQ(block.Find(13)->flags, 0x4u);
    EXPECT_EQ(block.Find(12)->counter, 6u) << "another kind keeps its count";
    EXPECT_EQ(block.Find(12)->flagByte, 0x2u);
}

TEST(StatusEffectBlockTest, ReapplyingAStatusTakesTheNewKindAndCountsAgain)
{
    StatusEffectBlock block;
    block.SetEntityId(5);
    ASSERT_TRUE(block.Apply(11, 1.0f, 0.0f, 0, 8));
    ASSERT_TRUE(block.SetCounter(11, 3, 1));
    ASSERT_TRUE(block.Apply(11, 2.0f, 0.0f, 0, 2));
    EXPECT_EQ(block.GetCount(), 1u);
    EXPECT_EQ(block.Find(11)->kind, 2u);
    EXPECT_EQ(block.Find(11)->counter, 0u);
    EXPECT_EQ(block.Find(11)->flagByte, 0u);
}

TEST(StatusEffectBlockTest, BattleParametersAnswerForTheBoundEntries)
{
    BattleParameters parameters;
    EXPECT_EQ(parameters.GetStatusEffects(), nullptr);
    EXPECT_FALSE(parameters.HasStatusEffect(11)) << "no entries bound";

    StatusEffectBlock block;
    block.SetEntityId(5);
    parameters.BindStatusEffects(&block);
    EXPECT_EQ(parameters.GetStatusEffects(), &block);
    EXPECT_FALSE(parameters.HasStatusEffect(11));
    ASSERT_TRUE(block.Apply(11, 1.0f, 0.5f, 0));
    EXPECT_TRUE(parameters.HasStatusEffect(11));
    block.Step(0.5f);
    EXPECT_FALSE(parameters.HasStatusEffect(11)) << "ran out";

    ASSERT_TRUE(block.Apply(12, 1.0f, 0.0f, 0));
    ASSERT_TRUE(block.Apply(13, 1.0f, 5.0f, 0));
    parameters.Shutdown();
    EXPECT_EQ(block.GetCount(), 0u) << "the end of the battle state ends every status effect";
    EXPECT_EQ(block.GetEntityId(), 5u);
    BattleParameters unbound;
    unbound.Shutdown();  // no entries: nothing to end
}

TEST(StatusEffectBlockTest, EffectsWhoseRowHasTheByteSetEndAndTheOthersStay)
{
    TableWriter writer(1);
    std::vector<uint8_t> ends(64, 0), stays(64, 0);
    ends[51] = 1;
    stays[39] = 1;
    writer.AddRow({1}, ends);
    writer.AddRow({2}, stays);
    const std::vector<uint8_t> bytes = writer.Build();
    DataTable table;
    ASSERT_EQ(table.Build(bytes.data(), bytes.size()), 0);

    StatusEffectBlock block;
    block.SetEntityId(5);
    ASSERT_TRUE(block.Apply(11, 1.0f, 0.0f, 0, 0, table.FindRow(1)));
    ASSERT_TRUE(block.Apply(12, 1.0f, 0.0f, 0, 0, table.FindRow(2)));
    ASSERT_TRUE(block.Apply(13, 1.0f, 0.0f, 0));  // no row: its rules are unknown, it stays
    ASSERT_TRUE(block.Apply(14, 1.0f, 0.0f, 0, 0, table.FindRow(1)));

    EXPECT_EQ(block.EndWhereRowByteSet(51), 2u);
    EXPECT_EQ(block.GetCount(), 2u);
    EXPECT_EQ(block.Find(11), nullptr);
    EXPECT_EQ(block.Find(14), nullptr) << "an ended effect moved into the freed place is checked too";
    EXPECT_NE(block.Find(12), nullptr);
    EXPECT_NE(block.Find(13), nullptr);
    EXPECT_EQ(block.EndWhereRowByteSet(51), 0u);
    EXPECT_EQ(block.EndWhereRowByteSet(39), 1u);
    EXPECT_EQ(block.Find(12), nullptr);
    table.Release();
}

}  // namespace
