#include "game/services/ItemRows.h"

#include "data/tables/DataRow.h"
#include "tools/content/TableWriter.h"
#include "tools/content/TestTableSet.h"

#include <gtest/gtest.h>

namespace {

// Item and equipment tables filled with built bytes (their own loads are held back).
class ItemRowsTest : public ::testing::Test {
protected:
    void SetUp() override { MakeManager(11, 100011); }

    void MakeManager(uint32_t itemId, uint32_t equipmentId)
    {
        ASSERT_TRUE(tables.Open({static_cast<int32_t>(kItemTableId), static_cast<int32_t>(kEquipmentTableId)}));
        TableWriter items(1);
        items.AddRow({itemId}, TableWriter::Record({0, itemId * 2}));
        Fill(kItemTableId, items);
        TableWriter equipment(1);
        equipment.AddRow({equipmentId}, TableWriter::Record({0, equipmentId * 2}));
        Fill(kEquipmentTableId, equipment);
    }
    void DropManager() { tables.Close(); }
    void Fill(uint32_t id, const TableWriter& writer) { ASSERT_TRUE(tables.Fill(id, writer)); }
    static uint32_t SecondField(const DataRow* row)
    {
        return static_cast<const uint32_t*>(row->GetData())[1];
    }

    TestTableSet tables;
};

}  // namespace

TEST_F(ItemRowsTest, EachLookupSearchesItsOwnTable)
{
    ASSERT_NE(FindItemRow(11), nullptr);
    EXPECT_EQ(SecondField(FindItemRow(11)), 22u);
    ASSERT_NE(FindEquipmentRow(100011), nullptr);
    EXPECT_EQ(SecondField(FindEquipmentRow(100011)), 200022u);
    // The lookups do not route by range: each only knows its table.
    EXPECT_EQ(FindItemRow(100011), nullptr);
    EXPECT_EQ(FindEquipmentRow(11), nullptr);
    EXPECT_EQ(FindItemRow(12), nullptr);
}

TEST_F(ItemRowsTest, IdZeroIsNoRow)
{
    TableWriter items(1);
    items.AddRow({0}, TableWriter::Record({0, 5}));
    Fill(kItemTableId, items);
    EXPECT_EQ(FindItemRow(0), nullptr);
    EXPECT_EQ(FindEquipmentRow(0), nullptr);
}

TEST_F(ItemRowsTest, NoManagerNoRowAndANewManagerIsRead)
{
    ASSERT_NE(FindItemRow(11), nullptr);
    DropManager();
    EXPECT_EQ(FindItemRow(11), nullptr);
    EXPECT_EQ(FindEquipmentRow(100011), nullptr);
    // The tables of the next manager are found, not those of the one destroyed.
    MakeManager(12, 100012);
    EXPECT_EQ(FindItemRow(11), nullptr);
    ASSERT_NE(FindItemRow(12), nullptr);
    EXPECT_EQ(SecondField(FindItemRow(12)), 24u);
    ASSERT_NE(FindEquipmentRow(100012), nullptr);
}
