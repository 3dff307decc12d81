#include "game/services/ItemRows.h"

#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

uint64_t g_itemRowsMemory = UINT64_MAX;
uint64_t ItemRowsMemory() { return g_itemRowsMemory; }

// A data-table manager whose item and equipment tables are filled with built bytes (their own
// loads are held back by a memory probe of 0).
class ItemRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_itemRowsMemory = 0;
        resources = ResourceManager::Create(1);
        resources->SetAvailableMemoryProbe(&ItemRowsMemory);
        ASSERT_EQ(resources->Initialize(), 0);
        MakeManager(11, 100011);
    }
    void TearDown() override
    {
        DropManager();
        g_itemRowsMemory = UINT64_MAX;
        resources->Shutdown();
        ResourceManager::Destroy();
    }

    void MakeManager(uint32_t itemId, uint32_t equipmentId)
    {
        tables = DataTableManager::Create();
        ASSERT_NE(tables, nullptr);
        RootListWriter list;
        list.AddTable("items", kItemTableId);
        list.AddTable("equip", kEquipmentTableId);
        const std::vector<uint8_t> bytes = list.Build();
        ASSERT_EQ(tables->ParseRootListBytes(bytes.data(), bytes.size(), "dtbx"), 0);
        DataTableManager::OnRootListFinished(tables, nullptr, Resource::kResultLoaded);
        TableWriter items(1);
        items.AddRow({itemId}, TableWriter::Record({0, itemId * 2}));
        Fill(kItemTableId, items);
        TableWriter equipment(1);
        equipment.AddRow({equipmentId}, TableWriter::Record({0, equipmentId * 2}));
        Fill(kEquipmentTableId, equipment);
    }
    void DropManager()
    {
        for (int i = 0; i < 10000 && !resources->IsIdle(); ++i) {
            resources->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        tables->Unload();
        delete tables;
        tables = nullptr;
    }
    void Fill(uint32_t id, const TableWriter& writer)
    {
        DataTable* table = tables->FindTable(id);
        ASSERT_NE(table, nullptr);
        files.push_back(writer.Build());
        ASSERT_EQ(table->Build(files.back().data(), files.back().size()), 0);
        table->m_state = DataTable::kStateLoaded;
    }
    static uint32_t SecondField(const DataRow* row)
    {
        return static_cast<const uint32_t*>(row->GetData())[1];
    }

    ResourceManager* resources = nullptr;
    DataTableManager* tables = nullptr;
    std::vector<std::vector<uint8_t>> files;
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
