#include "gameplay/BattleParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/tables/DataTable.h"
#include "tools/content/TestTableSet.h"

namespace {

constexpr uint32_t kWithParts = 5;     // part group 40
constexpr uint32_t kWithoutParts = 6;  // no part group
constexpr uint32_t kGroup = 40;

// A character row of data table 26 with the part group in column 24.
std::vector<uint8_t> CharacterRow(uint32_t group)
{
    std::vector<uint8_t> bytes(26 * 4, 0);
    std::memcpy(&bytes[24 * 4], &group, 4);
    return bytes;
}

class BattleParameterSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tables.Open({26, 196, 322}));
        TableWriter characters(1);
        characters.AddRow({kWithParts}, CharacterRow(kGroup));
        characters.AddRow({kWithoutParts}, CharacterRow(0));
        ASSERT_TRUE(tables.Fill(26, characters));
        // Slots 0 and 1 of the group: part kinds 7 and 8.
        TableWriter slots(2);
        slots.AddRow({kGroup, 0}, TableWriter::Record({0, 7}));
        slots.AddRow({kGroup, 1}, TableWriter::Record({1, 8}));
        ASSERT_TRUE(tables.Fill(322, slots));
        // Part kind 7 in state 2 shows parameter row 900; state 3 shows none.
        TableWriter states(2);
        states.AddRow({7, 2}, TableWriter::Record({0, 0, 900}));
        states.AddRow({7, 3}, TableWriter::Record({0, 0, 0}));
        ASSERT_TRUE(tables.Fill(196, states));
    }

    TestTableSet tables;
};

TEST_F(BattleParameterSlots, ASlotsStateNamesTheRowOfItsPartKind)
{
    BattleParameters parameters;
    parameters.Initialize(kWithParts, 77);
    EXPECT_EQ(parameters.GetSlotKind(0), 7u);
    EXPECT_EQ(parameters.GetSlotKind(1), 8u);
    EXPECT_EQ(parameters.GetSlotKind(2), 0u) << "the group has two slots";
    EXPECT_EQ(parameters.GetSlotParameterRowId(0), 0u) << "state 0 has no row";

    parameters.OnSlotValueChanged(77, 0, 2);
    EXPECT_EQ(parameters.slotValues[0], 2);
    EXPECT_EQ(parameters.GetSlotStateRow(0), tables.Tables()->FindTable(196)->FindRowByPair(7, 2));
    EXPECT_EQ(parameters.GetSlotParameterRowId(0), 900u);
    parameters.OnSlotValueChanged(77, 0, 3);
    EXPECT_EQ(parameters.GetSlotParameterRowId(0), 0u);
    parameters.OnSlotValueChanged(77, 1, 2);
    EXPECT_EQ(parameters.GetSlotParameterRowId(1), 0u) << "kind 8 has no state rows";
    parameters.OnSlotValueChanged(77, 24, 2);
    EXPECT_EQ(parameters.GetSlotStateRow(24), nullptr) << "slot 24 has no state";

    BattleParameters plain;
    plain.Initialize(kWithoutParts, 78);
    plain.OnSlotValueChanged(78, 0, 2);
    EXPECT_EQ(plain.GetSlotKind(0), 0u) << "no part group";
    EXPECT_EQ(plain.GetSlotParameterRowId(0), 0u);
}

}  // namespace
