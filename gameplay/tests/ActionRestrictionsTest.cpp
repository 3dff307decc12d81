#include "gameplay/ActionRestrictions.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/tables/DataTable.h"
#include "tools/content/TableWriter.h"

namespace {

// Rows 0 to 65 whose byte for every kind is 1 (allowing), except the given (row, kind) pairs.
std::vector<uint8_t> RestrictionTable(std::initializer_list<std::pair<uint32_t, uint32_t>> blocking)
{
    TableWriter writer(1);
    for (uint32_t row = 0; row < ActionRestrictions::kRowCount; ++row) {
        std::vector<uint8_t> record(4 + ActionRestrictions::kKindCount, 1);
        record[0] = record[1] = record[2] = record[3] = 0;
        for (const auto& [r, kind] : blocking) {
            if (r == row) {
                record[4 + kind] = 0;
            }
        }
        writer.AddRow({row + 1}, record);
    }
    return writer.Build();
}

TEST(ActionRestrictionsTest, AKindIsBlockedByTheRowsWhoseByteIsZero)
{
    const std::vector<uint8_t> bytes = RestrictionTable({{5, 2}, {70, 3}, {65, 29}});
    DataTable table;
    ASSERT_EQ(table.Build(bytes.data(), bytes.size()), 0);
    ActionRestrictions::BuildMaskTableFrom(&table);
    EXPECT_TRUE(ActionRestrictions::BlockingMask(2).Test(5));
    EXPECT_TRUE(ActionRestrictions::BlockingMask(29).Test(65));
    EXPECT_EQ(ActionRestrictions::BlockingMask(3).words[0] | ActionRestrictions::BlockingMask(3).words[1], 0u);

    RestrictionMask mask;
    EXPECT_TRUE(ActionRestrictions::Allows(mask, 2)) << "an empty mask allows everything";
    mask.Set(5, true);
    EXPECT_FALSE(ActionRestrictions::Allows(mask, 2));
    EXPECT_TRUE(ActionRestrictions::Allows(mask, 3));
    mask.Set(65, true);
    EXPECT_FALSE(ActionRestrictions::Allows(mask, 29));
    EXPECT_FALSE(ActionRestrictions::Allows(mask, 30)) << "no kind 30";
    table.Release();
}

TEST(ActionRestrictionsTest, WithoutTheTableEveryRowBlocksEveryKind)
{
    ActionRestrictions::BuildMaskTableFrom(nullptr);
    RestrictionMask mask;
    EXPECT_TRUE(ActionRestrictions::Allows(mask, 0));
    mask.Set(127, true);
    for (uint32_t kind = 0; kind < ActionRestrictions::kKindCount; ++kind) {
        EXPECT_TRUE(ActionRestrictions::Allows(mask, kind)) << "only rows 0 to 65 block, kind " << kind;
        EXPECT_TRUE(ActionRestrictions::BlockingMask(kind).Test(65)) << kind;
    }
    mask = RestrictionMask{};
    mask.Set(0, true);
    EXPECT_FALSE(ActionRestrictions::Allows(mask, 7));
}

}  // namespace
