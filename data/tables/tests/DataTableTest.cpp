#include "data/tables/DataTable.h"
#include "data/tables/DataTableFormat.h"
#include "tools/content/TableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr Result kBadLayout = ResultCode(0x96130006);

// A table built over bytes the fixture keeps alive.
struct LoadedTable
{
    std::vector<uint8_t> bytes;
    DataTable table;

    LoadedTable(int32_t id, const TableWriter& writer) : bytes(writer.Build())
    {
        table.m_id = id;
        result = table.Build(bytes.data(), bytes.size());
    }
    ~LoadedTable() { table.ReleaseArrays(); }
    Result result;
};

uint32_t Id(const DataRow* row)
{
    uint32_t id = 0xFFFFFFFF;
    if (row)
        row->GetKey(&id);
    return id;
}

uint32_t Field(const DataRow* row, int i)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(row->GetData()) + 4 * i, 4);
    return v;
}

TableWriter OneKey(std::initializer_list<uint32_t> ids, bool dense = false)
{
    TableWriter w(1);
    w.SetDense(dense);
    for (uint32_t id : ids)
        w.AddRow({id}, TableWriter::Record({0, id * 10}));
    return w;
}

} // namespace

TEST(DataTableTest, DenseTableAnswersByPosition)
{
    LoadedTable t(5, OneKey({100, 101, 102, 103, 104}, true));
    ASSERT_EQ(t.result, kResultOk);
    const DataRow* row = t.table.FindRow(102);
    ASSERT_EQ(row, &t.table.Rows()[2]);
    EXPECT_EQ(Field(row, 1), 1020u);
    EXPECT_EQ(t.table.FindRow(99), nullptr);
    EXPECT_EQ(t.table.FindRow(105), nullptr);
    uint32_t position = 0;
    ASSERT_TRUE(t.table.GetRowIndex(row, &position));
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(t.table.GetHeaderCount(), 5u);
}

// Table 370 answers through its direct array, any other id by binary search: same answers.
TEST(DataTableTest, DirectArrayAndBinarySearchAgree)
{
    for (int32_t tableId : {370, 371}) {
        SCOPED_TRACE(tableId);
        LoadedTable t(tableId, OneKey({7, 5, 8}));
        ASSERT_EQ(t.result, kResultOk);
        EXPECT_EQ(t.table.m_directRows != nullptr, tableId == 370);
        EXPECT_EQ(Id(t.table.FindRow(5)), 5u);
        EXPECT_EQ(Id(t.table.FindRow(8)), 8u);
        EXPECT_EQ(t.table.FindRow(6), nullptr);
        EXPECT_EQ(t.table.FindRow(4), nullptr);
        EXPECT_EQ(t.table.FindRow(9), nullptr);
        uint32_t position = 0;
        ASSERT_TRUE(t.table.GetRowIndex(t.table.FindRow(7), &position));
        EXPECT_EQ(position, 1u);
        if (tableId == 370) {
            EXPECT_EQ(t.table.m_positions[6 - 5], 1u);
        }
    }
}

// Ids spread over a huge range would size the direct array from the span: it falls back to search.
TEST(DataTableTest, SparseIdsGetNoDirectArray)
{
    LoadedTable t(26, OneKey({1, 0xF0000000u}));
    ASSERT_EQ(t.result, kResultOk);
    EXPECT_EQ(t.table.m_directRows, nullptr);
    EXPECT_EQ(Id(t.table.FindRow(0xF0000000u)), 0xF0000000u);
    EXPECT_EQ(t.table.FindRow(2), nullptr);

    // A span within reach of memory but far above the rows it holds: still searched.
    LoadedTable wide(26, OneKey({1, 200000}));
    ASSERT_EQ(wide.result, kResultOk);
    EXPECT_EQ(wide.table.m_directRows, nullptr);
    EXPECT_EQ(Id(wide.table.FindRow(200000)), 200000u);
    // Repeated ids: a direct array would answer only one of them.
    LoadedTable repeated(26, OneKey({5, 5, 6}));
    ASSERT_EQ(repeated.result, kResultOk);
    EXPECT_EQ(repeated.table.m_directRows, nullptr);
    EXPECT_EQ(Id(repeated.table.FindRow(6)), 6u);

    LoadedTable zeroLast(213, OneKey({0}));
    ASSERT_EQ(zeroLast.result, kResultOk);
    EXPECT_EQ(zeroLast.table.m_directRows, nullptr);
    EXPECT_EQ(Id(zeroLast.table.FindRow(0)), 0u);
}

TEST(DataTableTest, TwoKeyLookups)
{
    TableWriter w(2);
    w.AddRow({3, 1}, TableWriter::Record({0, 31}));
    w.AddRow({1, 2}, TableWriter::Record({0, 12}));
    w.AddRow({1, 1}, TableWriter::Record({0, 11}));
    LoadedTable t(1, w);
    ASSERT_EQ(t.result, kResultOk);
    DataTable& d = t.table;
    EXPECT_EQ(Field(d.FindRow(1), 1), 11u);
    EXPECT_EQ(Field(d.FindRowByPair(1, 2), 1), 12u);
    EXPECT_EQ(d.FindRowByPair(2, 1), nullptr);
    EXPECT_EQ(d.CountGroupRows(1), 2u);
    EXPECT_EQ(d.CountGroupRows(2), 0u);
    EXPECT_EQ(Field(d.FindGroupRow(1, 1), 1), 12u);
    EXPECT_EQ(d.FindGroupRow(1, 2), nullptr);
    const DataRowSpan span = d.GetGroupRows(3);
    EXPECT_EQ(span.first, d.FindRowByPair(3, 1));
    EXPECT_EQ(span.count, 1u);
    uint32_t position = 9;
    ASSERT_TRUE(d.GetRowIndex(d.FindRowByPair(1, 2), &position));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(Field(d.GetRowAt(1), 1), 31u);
    EXPECT_EQ(d.GetRowAt(2), nullptr);
    EXPECT_EQ(d.GetHeaderCount(), 2u);  // groups
    uint32_t id = 0, sub = 0;
    ASSERT_TRUE(d.FindRowByPair(3, 1)->GetKeyPair(&id, &sub));
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(sub, 1u);
    // Three-key operations answer nothing on a two-key table.
    EXPECT_EQ(d.CountSubGroupRows(1, 1), 0u);
    EXPECT_EQ(d.GetSubGroupRows(1, 1).first, nullptr);
}

TEST(DataTableTest, ThreeKeyLookups)
{
    TableWriter w(3);
    w.AddRow({1, 2, 1}, TableWriter::Record({0, 121}));
    w.AddRow({1, 0, 6}, TableWriter::Record({0, 106}));
    w.AddRow({1, 0, 5}, TableWriter::Record({0, 105}));
    w.AddRow({4, 3, 0}, TableWriter::Record({0, 430}));
    LoadedTable t(1, w);
    ASSERT_EQ(t.result, kResultOk);
    DataTable& d = t.table;
    EXPECT_EQ(Field(d.FindRow(1), 1), 105u);
    EXPECT_EQ(d.FindRow(4), nullptr);  // no sub-group (4, 0)
    EXPECT_EQ(d.CountGroupRows(1), 2u);
    EXPECT_EQ(d.CountSubGroupRows(1, 0), 2u);
    EXPECT_EQ(Field(d.FindSubGroupRow(1, 0, 1), 1), 106u);
    EXPECT_EQ(d.FindSubGroupRow(1, 0, 2), nullptr);
    EXPECT_EQ(Field(d.FindRowByPair(1, 2), 1), 121u);
    EXPECT_EQ(Field(d.FindGroupRow(1, 1), 1), 121u);
    EXPECT_EQ(Field(d.GetRowAt(1), 1), 430u);
    EXPECT_EQ(d.GetRowAt(2), nullptr);
    uint32_t position = 9;
    ASSERT_TRUE(d.GetRowIndex(d.FindSubGroupRow(1, 0, 1), &position));
    EXPECT_EQ(position, 1u);
    uint32_t keys[3] = {};
    ASSERT_TRUE(d.FindRowByPair(1, 2)->CopyKeys(keys, 3));
    EXPECT_EQ(keys[2], 1u);
    EXPECT_EQ(d.GetSubGroupRows(1, 0).count, 2u);
}

TEST(DataTableTest, EmptyTableLoadsWithNoRows)
{
    LoadedTable t(1, TableWriter(1));
    ASSERT_EQ(t.result, kResultOk);
    EXPECT_EQ(t.table.FindRow(0), nullptr);
    EXPECT_EQ(t.table.GetRowAt(0), nullptr);
}

// Every damaged file is refused before anything is read through its offsets.
TEST(DataTableTest, DamagedFilesAreRefused)
{
    struct Case
    {
        const char* name;
        int keyKind;
        void (*damage)(std::vector<uint8_t>&);
    };
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    static decltype(put) s_put = put;
    const Case cases[] = {
        {"layout 0", 1, [](std::vector<uint8_t>& b) { b[dtbx::kLayoutOffset] = 0; }},
        {"layout 7", 1, [](std::vector<uint8_t>& b) { b[dtbx::kLayoutOffset] = 7; }},
        {"key kind not of layout", 1, [](std::vector<uint8_t>& b) { b[dtbx::kKeyKindOffset] = 2; }},
        {"key kind 0", 1, [](std::vector<uint8_t>& b) { b[dtbx::kKeyKindOffset] = 0; }},
        {"truncated header", 1, [](std::vector<uint8_t>& b) { b.resize(40); }},
        {"truncated entries", 1, [](std::vector<uint8_t>& b) { b.resize(70); }},
        {"row count huge", 1, [](std::vector<uint8_t>& b) { s_put(b, dtbx::kCountOffset, 0x7FFFFFFF); }},
        {"row count negative", 1, [](std::vector<uint8_t>& b) { s_put(b, dtbx::kCountOffset, 0xFFFFFFFF); }},
        {"entries beyond file", 1, [](std::vector<uint8_t>& b) { s_put(b, dtbx::kIndexOffset, 0x10000000); }},
        {"record beyond file", 1, [](std::vector<uint8_t>& b) { s_put(b, 64 + 4, 0x10000000); }},
        {"record before file", 1, [](std::vector<uint8_t>& b) { s_put(b, 64 + 4, 0xFFFFF000); }},
        {"unsorted ids", 1, [](std::vector<uint8_t>& b) { s_put(b, 64, 0xFFFFFFF0); }},
        {"dense with a gap", 1, [](std::vector<uint8_t>& b) { b[dtbx::kDenseOffset] = 1; s_put(b, 12, 0); }},
        {"group rows beyond", 2, [](std::vector<uint8_t>& b) { s_put(b, 64 + 8, 50); }},
        {"group rows misaligned", 2, [](std::vector<uint8_t>& b) { s_put(b, 64 + 4, 13); }},
        {"group index beyond", 2, [](std::vector<uint8_t>& b) { s_put(b, dtbx::kIndexOffset, 0x7FFFFFF0); }},
        {"group count huge", 2, [](std::vector<uint8_t>& b) { s_put(b, dtbx::kCountOffset, 0x01000000); }},
        {"node children beyond", 3, [](std::vector<uint8_t>& b) { s_put(b, 64 + 8, 1000); }},
        {"node children looping", 3, [](std::vector<uint8_t>& b) { s_put(b, 64 + 4, 0); }},
        {"node rows negative", 3, [](std::vector<uint8_t>& b) { s_put(b, 64 + 16, 0xFFFFFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableWriter w(c.keyKind);
        for (uint32_t id : {2u, 3u, 5u})
            w.AddRow({id, 1, 1}, TableWriter::Record({0, id}));
        std::vector<uint8_t> bytes = w.Build();
        c.damage(bytes);
        DataTable table;
        table.m_id = 370;
        EXPECT_EQ(table.Build(bytes.data(), bytes.size()), kBadLayout);
        EXPECT_EQ(table.m_keyKind, 0);
        EXPECT_EQ(table.FindRow(2), nullptr);
        EXPECT_EQ(table.GetRowAt(0), nullptr);
        table.ReleaseArrays();
    }
}

// A reload rebuilds the handles over the new bytes; a refused reload keeps the old ones.
TEST(DataTableTest, ReloadRebuildsOrKeeps)
{
    std::vector<uint8_t> first = OneKey({1, 2, 3}).Build();
    std::vector<uint8_t> second = OneKey({7}).Build();
    DataTable table;
    table.m_id = 1;
    ASSERT_EQ(table.Build(first.data(), first.size()), kResultOk);
    table.Rows()[0].SetDisabled(true);
    ASSERT_EQ(table.Build(second.data(), second.size()), kResultOk);
    EXPECT_EQ(table.RowCount(), 1u);
    EXPECT_FALSE(table.Rows()[0].IsDisabled());
    EXPECT_EQ(Id(table.FindRow(7)), 7u);
    EXPECT_EQ(table.FindRow(2), nullptr);

    std::vector<uint8_t> bad = second;
    bad[dtbx::kLayoutOffset] = 9;
    EXPECT_EQ(table.Build(bad.data(), bad.size()), kBadLayout);
    EXPECT_EQ(Id(table.FindRow(7)), 7u);
    table.ReleaseArrays();
}

// A row's {offset, count} list is read only where it lies inside the table's bytes: a damaged
// pair (too long, pointing before or after the file, an overflowing count) reads as empty.
TEST(DataTableTest, RowListsStayInsideTheTableBytes)
{
    const uint32_t kFar = 1u << 20;
    const struct
    {
        uint32_t pairAt;
        uint32_t offset;
        uint32_t count;
        uint32_t itemSize;
        uint32_t expectedCount;
        const char* why;
    } cases[] = {
        {8, 16, 3, 4, 3, "three words after the pair"},
        {8, 16, 1, 12, 1, "one item of three words"},
        {8, 16, 0, 4, 0, "an empty list"},
        {8, 16, 1000, 4, 0, "a count that runs past the end of the file"},
        {8, 16, 0xFFFFFFFFu, 4, 0, "a count whose byte length overflows 32 bits"},
        {8, kFar, 1, 4, 0, "an offset past the end of the file"},
        {8, static_cast<uint32_t>(-100000), 1, 4, 0, "an offset before the start of the file"},
        {kFar, 16, 3, 4, 0, "a pair outside the file"},
        {8, 16, 3, 0, 0, "items of no size"},
    };
    for (const auto& c : cases)
    {
        TableWriter w(1);
        w.AddRow({1}, TableWriter::Record({0, 0, c.offset, c.count, 5, 6, 7}));
        LoadedTable t(9, w);
        ASSERT_EQ(t.result, kResultOk);
        const DataRow* row = t.table.FindRow(1);
        ASSERT_NE(row, nullptr);
        // The pair is read at `pairAt` of the record; cases that move it use the same words.
        const DataRowList list = row->GetList(c.pairAt, c.itemSize, t.table);
        EXPECT_EQ(list.count, c.expectedCount) << c.why;
        if (c.expectedCount == 3)
        {
            EXPECT_EQ(list.WordAt(0), 5u);
            EXPECT_EQ(list.WordAt(2), 7u);
        }
        if (c.expectedCount == 0)
        {
            EXPECT_EQ(list.items, nullptr) << c.why;
            EXPECT_TRUE(list.IsEmpty()) << c.why;
        }
    }
    DataTable empty;
    EXPECT_TRUE(DataRow().GetList(8, 4, empty).IsEmpty()) << "an empty handle";
}

// A row text is read only where it starts and ends inside the table's bytes.
TEST(DataTableTest, RowTextsStayInsideTheTableBytes)
{
    const uint32_t kAbc = 0x00636261u;   // "abc" and its zero byte
    const uint32_t kAbcd = 0x64636261u;  // "abcd" with no zero byte
    const struct
    {
        uint32_t at;
        uint32_t offset;
        uint32_t text;
        const char* expected;
        const char* why;
    } cases[] = {
        {8, 12, kAbc, "abc", "a text after the offset word"},
        {8, 0, kAbc, "", "offset 0 names no text"},
        {8, 1u << 20, kAbc, "", "an offset past the end of the file"},
        {8, static_cast<uint32_t>(-100000), kAbc, "", "an offset before the start of the file"},
        {1u << 20, 12, kAbc, "", "an offset word outside the file"},
        {8, 12, kAbcd, "", "a text that runs to the end of the file without its zero byte"},
    };
    for (const auto& c : cases)
    {
        TableWriter w(1);
        // The row's record is the last bytes of the file.
        w.AddRow({1}, TableWriter::Record({0, 0, c.offset, c.text}));
        LoadedTable t(9, w);
        ASSERT_EQ(t.result, kResultOk);
        const DataRow* row = t.table.FindRow(1);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->GetText(c.at, t.table), c.expected) << c.why;
    }
    DataTable empty;
    EXPECT_STREQ(DataRow().GetText(8, empty), "") << "an empty handle";
}

// A record's room runs to the next record of the table, the last one's to the end of the file.
TEST(DataTableTest, RecordSizeIsTheRoomUpToTheNextRecord)
{
    TableWriter w(1);
    w.AddRow({3}, TableWriter::Record({1, 2, 3, 4, 5}));
    w.AddRow({1}, TableWriter::Record({1, 2}));
    w.AddRow({2}, TableWriter::Record({1, 2, 3}));
    LoadedTable t(9, w);
    ASSERT_EQ(t.result, kResultOk);
    EXPECT_EQ(t.table.GetRecordSize(t.table.FindRow(1)), 8u);
    EXPECT_EQ(t.table.GetRecordSize(t.table.FindRow(2)), 12u);
    EXPECT_EQ(t.table.GetRecordSize(t.table.FindRow(3)), 20u);
    EXPECT_EQ(t.table.GetRecordSize(nullptr), 0u);
    const DataRow empty;
    EXPECT_EQ(t.table.GetRecordSize(&empty), 0u);
    LoadedTable other(9, w);
    EXPECT_EQ(t.table.GetRecordSize(other.table.FindRow(1)), 0u) << "a row of another table's bytes";
}
