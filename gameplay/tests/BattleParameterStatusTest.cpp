#include "gameplay/BattleParameters.h"

#include <gtest/gtest.h>

#include "gameplay/StatusEffectBlock.h"
#include "gameplay/StatusEffectRequest.h"
#include "tools/content/TestTableSet.h"

namespace {

constexpr uint32_t kStatusRequestKnown = 21;  // a row of data table 115
constexpr uint32_t kStatusRequestUnknown = 22;

class BattleParameterStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({115}));
        TableWriter statuses(1);
        statuses.AddRow({kStatusRequestKnown}, TableWriter::Record({0, 0, 0}));
        ASSERT_TRUE(tables.Fill(115, statuses));
        block.SetEntityId(5);
    }

    TestTableSet tables;
    StatusEffectBlock block;
    BattleParameters parameters;
};

TEST_F(BattleParameterStatus, ARequestAppliesOnlyAStatusWithARow)
{
    StatusEffectRequest request;
    request.statusId = kStatusRequestKnown;
    request.duration = 6.0f;
    EXPECT_FALSE(parameters.ApplyStatusEffectFromRecord(5, request)) << "no status entries bound";

    parameters.BindStatusEffects(&block);
    request.statusId = kStatusRequestUnknown;
    EXPECT_FALSE(parameters.ApplyStatusEffectFromRecord(5, request));
    request.statusId = 0;
    EXPECT_FALSE(parameters.ApplyStatusEffectFromRecord(5, request));
    EXPECT_EQ(block.GetCount(), 0u);

    request.statusId = kStatusRequestKnown;
    EXPECT_TRUE(parameters.ApplyStatusEffectFromRecord(5, request));
    EXPECT_TRUE(parameters.HasStatusEffect(kStatusRequestKnown));
    ASSERT_NE(block.Find(kStatusRequestKnown), nullptr);
    EXPECT_FLOAT_EQ(block.Find(kStatusRequestKnown)->duration, 6.0f);
}

TEST_F(BattleParameterStatus, AStatusValueIsThatOfItsEntryAndZeroWithoutOne)
{
    EXPECT_EQ(parameters.GetStatusEffectValue(39), 0) << "no entries bound";
    parameters.BindStatusEffects(&block);
    EXPECT_EQ(parameters.GetStatusEffectValue(39), 0) << "not applied";
    ASSERT_TRUE(block.Apply(39, 3.0f, 0.0f, 0));
    ASSERT_TRUE(block.Apply(40, 7.0f, 0.0f, 0));
    EXPECT_EQ(parameters.GetStatusEffectValue(39), 3);
    EXPECT_EQ(parameters.GetStatusEffectValue(40), 7);
}

}  // namespace
