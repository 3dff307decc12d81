#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTableManager.h"
#include "data/tables/DataTableResource.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <time.h>

namespace {

std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

uint64_t g_memory = UINT64_MAX;
uint64_t Memory() { return g_memory; }

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A manager over a resource manager whose loads are held pending (memory probe at 0), so the
// table entries can be filled with test bytes while their resources never finish.
class DataTableManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_memory = 0;
        resources = ResourceManager::Create(1);
        resources->SetAvailableMemoryProbe(&Memory);
        ASSERT_EQ(resources->Initialize(), 0);
        tables = DataTableManager::Create();
    }
    void TearDown() override
    {
        g_memory = UINT64_MAX;
        for (int i = 0; i < 10000 && !resources->IsIdle(); ++i) {
            resources->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        tables->Unload();
        delete tables;
        resources->Shutdown();
        ResourceManager::Destroy();
    }

    void Parse(const std::vector<uint8_t>& list)
    {
        ASSERT_EQ(tables->ParseRootListBytes(list.data(), list.size(), "dtbx"), 0);
        OnRootListFinished();
    }
    void OnRootListFinished() { DataTableManager::OnRootListFinished(tables, nullptr, Resource::kResultLoaded); }

    // Fills a table entry with built bytes, as its load would.
    void Fill(uint32_t id, const TableWriter& writer)
    {
        DataTable* table = tables->FindTable(id);
        ASSERT_NE(table, nullptr);
        files.push_back(writer.Build());
        ASSERT_EQ(table->Build(files.back().data(), files.back().size()), 0);
        table->m_state = DataTable::kStateLoaded;
    }

    ResourceManager* resources = nullptr;
    DataTableManager* tables = nullptr;
    std::vector<std::vector<uint8_t>> files;
};

} // namespace

TEST_F(DataTableManagerTest, RootListLinesNameTablesInOrder)
{
    RootListWriter list;
    list.AddComment(" first comment");
    list.AddTable("items", 95);
    std::vector<uint8_t> bytes = list.Build();
    const std::string rest = "\r\n#another\r\nequip,370\r\ntbl,12,extra\r\nitems2,95\r\n";
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    Parse(bytes);

    ASSERT_EQ(tables->GetTableCount(), 4u);
    DataTable* t = tables->GetTables();
    EXPECT_EQ(t[0].m_id, 95);
    EXPECT_EQ(t[1].m_id, 370);
    EXPECT_EQ(t[2].m_id, 12);
    EXPECT_EQ(t[3].m_id, 95);
    EXPECT_STREQ(t[0].m_resource->GetPath(), "dtbx/items.dtbx");
    EXPECT_STREQ(t[1].m_resource->GetPath(), "dtbx/equip.dtbx");
    EXPECT_STREQ(t[2].m_resource->GetPath(), "dtbx/tbl.dtbx");
    // The first line with an id wins the map; the later one still loads.
    EXPECT_EQ(tables->FindTable(95), &t[0]);
    EXPECT_NE(t[3].m_resource, nullptr);
    EXPECT_EQ(tables->FindTable(1), nullptr);
    EXPECT_FALSE(DataTableManager::IsLoadFinished());  // tables still loading
}

TEST_F(DataTableManagerTest, OddRootListsStillFinish)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t tables;
        int32_t firstState;
    };
    const Case cases[] = {
        {"line feeds only", Bytes("\xEF\xBB\xBFone,1\ntwo,2\n"), 1, DataTable::kStateLoading},
        {"only the mark", Bytes("\xEF\xBB\xBF"), 0, 0},
        {"shorter than the mark", Bytes("\xEF"), 0, 0},
        {"empty", {}, 0, 0},
        {"line without a comma", Bytes("\xEF\xBB\xBFnocomma\r\n"), 1, DataTable::kStateFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parse(c.bytes);
        EXPECT_EQ(tables->GetTableCount(), c.tables);
        if (c.tables != 0) {
            EXPECT_EQ(tables->GetTables()[0].m_state, c.firstState);
        }
        if (c.firstState != DataTable::kStateLoading) {
            EXPECT_TRUE(DataTableManager::IsLoadFinished());
        }
        if (c.firstState == DataTable::kStateFailed) {
            EXPECT_TRUE(tables->HasFailed());
        }
        tables->Unload();
    }
    // Line feeds only: one table named by the text before the first comma.
    Parse(Bytes("\xEF\xBB\xBFone,1\ntwo,2\n"));
    EXPECT_STREQ(tables->GetTables()[0].m_resource->GetPath(), "dtbx/one.dtbx");
    EXPECT_EQ(tables->GetTables()[0].m_id, 1);
}

TEST_F(DataTableManagerTest, SamePathTwiceFailsTheSecondEntry)
{
    Parse(Bytes("\xEF\xBB\xBFitems,1\r\nitems,2\r\n"));
    ASSERT_EQ(tables->GetTableCount(), 2u);
    EXPECT_EQ(tables->GetTables()[1].m_state, DataTable::kStateFailed);
    EXPECT_EQ(tables->FindTable(2), nullptr);
}

TEST_F(DataTableManagerTest, LongRootListOfRepeatedPathsParsesInLinearTime)
{
    // Lines naming one table: each later line must be found out as a repeat without looking at
    // every line before it (100,000 lines took minutes). The time is compared between two sizes,
    // not with a fixed bound, so a slow build or a loaded machine does not fail the test: ten
    // times the lines may take at most 50 times as long (linear: about 10; quadratic: about 100).
    // Each size keeps its best of three parses, on a fresh manager each, timed by this thread's
    // CPU clock: on a busy machine wall time also counts the time other processes held the core,
    // which made the ratio swing past the bound.
    const auto timeParse = [this](int32_t lines) {
        RootListWriter list;
        for (int32_t id = 1; id <= lines; ++id)
            list.AddTable("items", id);
        const std::vector<uint8_t> bytes = list.Build();
        auto best = std::chrono::nanoseconds::max();
        for (int run = 0; run < 3; ++run) {
            delete tables;
            tables = DataTableManager::Create();
            const auto start = ThreadCpuTime();
            Parse(bytes);
            best = std::min(best, ThreadCpuTime() - start);
        }
        return best;
    };
    const auto small = timeParse(10000);
    const auto large = timeParse(100000);
    EXPECT_LT(large, 50 * small) << "10,000 lines: " << std::chrono::duration<double>(small).count()
                                 << " s; 100,000 lines: " << std::chrono::duration<double>(large).count() << " s";
    ASSERT_EQ(tables->GetTableCount(), 100000u);
    EXPECT_NE(tables->FindTable(1), nullptr);
    EXPECT_EQ(tables->GetTables()[99999].m_state, DataTable::kStateFailed);
    EXPECT_EQ(tables->FindTable(100000), nullptr);
}

TEST_F(DataTableManagerTest, LongNamesAreCut)
{
    const std::string name(200, 'n');
    Parse(Bytes("\xEF\xBB\xBF" + name + ",123456789\r\n"));
    ASSERT_EQ(tables->GetTableCount(), 1u);
    const DataTable& t = tables->GetTables()[0];
    EXPECT_EQ(t.m_id, 1234567);  // the id text keeps 7 characters
    EXPECT_EQ(std::strlen(t.m_resource->GetPath()), 127u);
}

TEST_F(DataTableManagerTest, RootListFailureFinishesWithNoTables)
{
    DataTableManager::OnRootListFinished(tables, nullptr, Resource::kResultFailed);
    EXPECT_TRUE(DataTableManager::IsLoadFinished());
    EXPECT_TRUE(tables->HasFailed());
    EXPECT_EQ(tables->FindTable(95), nullptr);
}

TEST_F(DataTableManagerTest, ContentTagGate)
{
    RootListWriter list;
    list.AddTable("gated", 10);
    list.AddTable("exempt", 1019);
    list.AddTable("big", 11);
    Parse(list.Build());
    TableWriter gated(1);
    gated.AddRow({1}, TableWriter::Record({0, 111}));
    gated.AddRow({2}, TableWriter::Record({10040, 222}));
    gated.AddRow({3}, TableWriter::Record({10050, 333}));
    Fill(10, gated);
    TableWriter exempt(1);
    exempt.AddRow({1}, TableWriter::Record({77, 444}));
    Fill(1019, exempt);
    // A record larger than the minimum zero record.
    TableWriter big(1);
    big.AddRow({1}, std::vector<uint8_t>(2048, 0xAB));
    big.AddRow({2}, std::vector<uint8_t>(2048, 0xCD));
    Fill(11, big);

    // While a table is loading nothing answers.
    tables->FindTable(11)->m_state = DataTable::kStateLoading;
    EXPECT_EQ(GetTableRowData(11, 1), nullptr);
    EXPECT_EQ(GetTableRowCount(11), 0u);
    tables->FindTable(11)->m_state = DataTable::kStateLoaded;

    tables->ExemptTable(1019);
    tables->DisableTaggedRows();
    tables->EnableRowsWithTag(10040);

    auto field = [](const void* record) {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(record) + 4, 4);
        return v;
    };
    EXPECT_EQ(field(GetTableRowData(10, 1)), 111u);
    EXPECT_EQ(field(GetTableRowData(10, 2)), 222u);
    const void* hidden = GetTableRowData(10, 3);
    EXPECT_EQ(hidden, DataTableManager::GetZeroRecord());
    EXPECT_EQ(field(hidden), 0u);
    // The row is still found and its own record still reachable through the handle.
    const DataRow* row = tables->FindTable(10)->FindRow(3);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(field(row->GetData()), 333u);
    EXPECT_EQ(field(GetTableRowData(1019, 1)), 444u);
    // Tagged rows of the big table are hidden behind a zero record that covers their size.
    tables->FindTable(11)->Rows()[0].SetDisabled(true);
    const uint8_t* zero = static_cast<const uint8_t*>(GetTableRowData(11, 1));
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(zero[i], 0) << i;

    EXPECT_EQ(GetTableRowCount(10), 3u);
    EXPECT_NE(GetTableRowDataAt(10, 2), nullptr);
    EXPECT_EQ(GetTableRowDataAt(10, 3), nullptr);
    uint32_t key = 0;
    EXPECT_TRUE(GetTableRowKeyAt(10, 2, &key));
    EXPECT_EQ(key, 3u);
    EXPECT_FALSE(GetTableRowKeyAt(10, 3, &key));
}

TEST_F(DataTableManagerTest, GroupLookupsById)
{
    Parse(Bytes("\xEF\xBB\xBFpairs,20\r\n"));
    TableWriter pairs(2);
    pairs.AddRow({1, 5}, TableWriter::Record({0, 15}));
    pairs.AddRow({1, 6}, TableWriter::Record({0, 16}));
    Fill(20, pairs);
    EXPECT_EQ(GetTableGroupRowCount(20, 1), 2u);
    uint32_t sub = 0;
    EXPECT_TRUE(GetTableGroupRowKey(20, 1, 1, &sub));
    EXPECT_EQ(sub, 6u);
    EXPECT_FALSE(GetTableGroupRowKey(20, 1, 2, &sub));
    EXPECT_NE(GetTableGroupRowData(20, 1, 1), nullptr);
    EXPECT_EQ(GetTableGroupRowData(20, 1, 2), nullptr);
    EXPECT_NE(GetTableRowDataByPair(20, 1, 5), nullptr);
    EXPECT_EQ(GetTableRowDataByPair(20, 2, 5), nullptr);
}
