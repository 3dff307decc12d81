#include "data/tables/DataTableManager.h"

#include "data/path/PathHash.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "data/tables/DataTableResource.h"
#include "data/tables/TableMemory.h"
#include "platform/core/StringFormat.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

constexpr Result kTablesNoMemory = ResultCode(0x96130002);
constexpr Result kTableDuplicatePath = ResultCode(0x96130007);
constexpr Result kRootListBadLine = ResultCode(0x96130008);
constexpr size_t kZeroRecordMinimum = 512;

std::atomic<DataTableManager*> g_tables{nullptr};

alignas(16) const uint8_t kZeroRecord[kZeroRecordMinimum] = {};
std::atomic<const void*> g_zeroRecord{kZeroRecord};

// One root-list line: [begin, end) without its carriage return.
struct Line
{
    const char* begin;
    const char* end;
};

// Steps through the lines of the root list: a line ends at a carriage return, after which every
// carriage return and line feed is skipped. A line feed alone does not end a line.
class LineReader
{
public:
    LineReader(const char* at, const char* end) : m_at(at), m_end(end) {}
    bool Next(Line* line)
    {
        if (m_at >= m_end)
            return false;
        const char* begin = m_at;
        while (m_at < m_end && *m_at != '\r')
            ++m_at;
        *line = Line{begin, m_at};
        while (m_at < m_end && (*m_at == '\r' || *m_at == '\n'))
            ++m_at;
        return true;
    }

private:
    const char* m_at;
    const char* m_end;
};

bool IsComment(const Line& line)
{
    return line.begin < line.end && *line.begin == '#';
}

} // namespace

size_t DataTableManager::IdHash::operator()(uint32_t id) const noexcept
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int i = 0; i < 4; ++i) {
        hash ^= (id >> (8 * i)) & 0xFF;
        hash *= 0x100000001b3ull;
    }
    return static_cast<size_t>(hash);
}

DataTableManager* DataTableManager::Create()
{
    if (DataTableManager* existing = g_tables.load(std::memory_order_acquire))
        return existing;
    auto* manager = new DataTableManager();
    g_tables.store(manager, std::memory_order_release);
    return manager;
}

DataTableManager* DataTableManager::Get()
{
    return g_tables.load(std::memory_order_acquire);
}

DataTableManager::DataTableManager()
{
    m_ids.reserve(8);
}

DataTableManager::~DataTableManager()
{
    Unload();
    DataTableManager* self = this;
    g_tables.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    if (!m_zeroRecords.empty()) {
        g_zeroRecord.store(kZeroRecord, std::memory_order_release);
        for (uint8_t* block : m_zeroRecords)
            std::free(block);
    }
}

const void* DataTableManager::GetZeroRecord()
{
    return g_zeroRecord.load(std::memory_order_acquire);
}

bool DataTableManager::LoadRootList(Allocator* allocator)
{
    m_allocator = allocator;
    m_state = kStateLoading;
    ResourceManager* resources = ResourceManager::Get();
    if (!resources) {
        m_state = kStateFailed;
        return true;
    }
    m_rootList = resources->Load(kRootListPath, HashResourcePath(kRootListPath), false,
                                 ResourceFactory::Make(&CreateRootListResource, this), nullptr);
    if (!m_rootList)
        m_state = kStateFailed;
    return true;
}

Resource* DataTableManager::CreateRootListResource(void* manager, void*)
{
    return new (std::nothrow) DataTableResource(&ParseRootList, &OnRootListFinished, manager);
}

Result DataTableManager::OnRootListFinished(void* manager, Resource*, int32_t resultState)
{
    static_cast<DataTableManager*>(manager)->m_state = resultState == Resource::kResultLoaded ? kStateLoaded : kStateFailed;
    return 0;
}

Result DataTableManager::ParseRootList(void* manager, Resource* resource)
{
    // The tables lie beside the root list, in its folder.
    const char* path = resource->GetPath();
    const char* slash = std::strrchr(path, '/');
    char folder[128] = {};
    if (slash)
        CopyString(folder, sizeof(folder), path, static_cast<size_t>(slash - path));
    return static_cast<DataTableManager*>(manager)->ParseRootListBytes(resource->GetData(), resource->GetDataSize(),
                                                                       folder);
}

Result DataTableManager::ParseRootListBytes(const uint8_t* data, uint64_t size, const char* folder)
{
    // The first three bytes are the byte-order mark; a list shorter than that names no table.
    const char* begin = reinterpret_cast<const char*>(data) + (size < 3 ? size : 3);
    const char* end = reinterpret_cast<const char*>(data) + size;

    uint64_t count = 0;
    Line line;
    for (LineReader reader(begin, end); reader.Next(&line);)
        if (!IsComment(line))
            ++count;

    m_tables = nullptr;
    m_tableCount = 0;
    if (count != 0) {
        const uint64_t bytes = count > UINT64_MAX / sizeof(DataTable) ? UINT64_MAX : count * sizeof(DataTable);
        m_tables = static_cast<DataTable*>(TableAllocate(m_allocator, bytes, 8));
        if (!m_tables)
            return ReportResult(kRootListPath, nullptr, kTablesNoMemory, kLevelError);
        for (uint64_t i = 0; i < count; ++i)
            new (&m_tables[i]) DataTable();
    }
    m_tableCount = count;

    ResourceManager* resources = ResourceManager::Get();
    std::unordered_set<const Resource*> claimed;
    claimed.reserve(static_cast<size_t>(count));
    uint64_t index = 0;
    for (LineReader reader(begin, end); reader.Next(&line);) {
        if (IsComment(line))
            continue;
        DataTable& table = m_tables[index++];
        table.m_allocator = m_allocator;
        const char* comma = static_cast<const char*>(std::memchr(line.begin, ',', static_cast<size_t>(line.end - line.begin)));
        if (!comma || !resources) {
            // Without a comma the line names no table; counted as a failed table so that
            // loading still finishes.
            ReportResult(kRootListPath, nullptr, kRootListBadLine, kLevelError);
            table.m_state = DataTable::kStateFailed;
            continue;
        }
        const char* idBegin = comma + 1;
        const char* idEnd = static_cast<const char*>(std::memchr(idBegin, ',', static_cast<size_t>(line.end - idBegin)));
        if (!idEnd)
            idEnd = line.end;

        char name[128];
        char idText[8];
        char tablePath[128];
        CopyString(name, sizeof(name), line.begin, static_cast<size_t>(comma - line.begin));
        CopyString(idText, sizeof(idText), idBegin, static_cast<size_t>(idEnd - idBegin));
        FormatString(tablePath, sizeof(tablePath), "%s/%s.dtbx", folder, name);

        table.m_id = static_cast<int32_t>(std::atol(idText));
        table.m_state = DataTable::kStateLoading;
        Resource* resource = resources->Load(tablePath, HashResourcePath(tablePath), false,
                                             ResourceFactory::Make(&DataTable::CreateTableResource), &table);
        // A path named twice gives the first entry's resource back, whose hooks only ever
        // report to that entry: this one would stay loading for ever, so it fails instead.
        // So does a path some other kind loaded first.
        // The resources entries hold are kept in a set: a list of many lines stays linear.
        bool shared = resource && !dynamic_cast<DataTableResource*>(resource);
        if (resource && !shared)
            shared = !claimed.insert(resource).second;
        if (!resource || shared) {
            if (resource)
                resource->Release();
            ReportResult(tablePath, nullptr, shared ? kTableDuplicatePath : kResultResourceNoMemory, kLevelError);
            table.m_state = DataTable::kStateFailed;
            continue;
        }
        table.m_resource = static_cast<DataTableResource*>(resource);
        m_ids.emplace(static_cast<uint32_t>(table.m_id), &table);
    }
    return 0;
}

DataTable* DataTableManager::FindTable(uint32_t id) const
{
    auto it = m_ids.find(id);
    return it == m_ids.end() ? nullptr : it->second;
}

bool DataTableManager::IsLoadFinished()
{
    const DataTableManager* manager = Get();
    if (!manager)
        return false;
    if (manager->m_state == kStateFailed)
        return true;
    if (manager->m_state != kStateLoaded)
        return false;
    if (!manager->m_tables)
        return true;
    for (uint64_t i = 0; i < manager->m_tableCount; ++i) {
        const int32_t state = manager->m_tables[i].m_state;
        if (state != DataTable::kStateLoaded && state != DataTable::kStateFailed)
            return false;
    }
    return true;
}

bool DataTableManager::HasFailed() const
{
    if (m_state == kStateFailed)
        return true;
    if (m_state != kStateLoaded || !m_tables)
        return false;
    for (uint64_t i = 0; i < m_tableCount; ++i)
        if (m_tables[i].HasFailed() || m_tables[i].m_state == DataTable::kStateFailed)
            return true;
    return false;
}

void DataTableManager::ExemptTable(uint32_t id)
{
    DataTable* table = FindTable(id);
    if (!table)
        return;
    table->m_exempt = 1;
    for (uint64_t j = 0; j < table->RowCount(); ++j)
        table->Rows()[j].SetDisabled(false);
}

void DataTableManager::DisableTaggedRows()
{
    // Disabled rows read as the zero record, so it must cover the largest record of any table.
    uint64_t largest = kZeroRecordMinimum;
    for (uint64_t i = 0; i < m_tableCount; ++i)
        largest = std::max(largest, m_tables[i].LargestRecord());
    if (largest > kZeroRecordMinimum && (m_zeroRecords.empty() || largest > m_zeroSize)) {
        const uint64_t rounded = (largest + 15) / 16 * 16;
        auto* block = static_cast<uint8_t*>(std::aligned_alloc(16, rounded));
        if (block) {
            std::memset(block, 0, rounded);
            m_zeroRecords.push_back(block);
            m_zeroSize = rounded;
            g_zeroRecord.store(block, std::memory_order_release);
        }
    }
    ForEachGatedRow([](DataRow& row, uint32_t tag) { row.SetDisabled(tag != 0); });
}

void DataTableManager::EnableRowsWithTag(uint32_t tag)
{
    ForEachGatedRow([tag](DataRow& row, uint32_t rowTag) {
        if (rowTag == tag)
            row.SetDisabled(false);
    });
}

template <class Visit>
void DataTableManager::ForEachGatedRow(Visit visit)
{
    // The first 32-bit field of every record of a table that is not exempt is its content tag.
    for (uint64_t i = 0; i < m_tableCount; ++i) {
        DataTable& table = m_tables[i];
        if (table.m_exempt)
            continue;
        for (uint64_t j = 0; j < table.RowCount(); ++j) {
            DataRow& row = table.Rows()[j];
            const void* record = row.GetData();
            if (!record)
                continue;
            uint32_t tag;
            std::memcpy(&tag, record, 4);
            visit(row, tag);
        }
    }
}

void DataTableManager::Unload()
{
    if (m_rootList) {
        if (auto* rootList = dynamic_cast<DataTableResource*>(m_rootList))
            rootList->DetachHooks();
        m_rootList->Release();
        m_rootList = nullptr;
    }
    for (uint64_t i = 0; i < m_tableCount; ++i) {
        m_tables[i].Release();
        m_tables[i].~DataTable();
    }
    TableFree(m_allocator, m_tables);
    m_tables = nullptr;
    m_tableCount = 0;
    m_ids.clear();
}

namespace {

const DataTable* UsableTable(uint32_t tableId)
{
    const DataTableManager* manager = DataTableManager::Get();
    const DataTable* table = manager ? manager->FindTable(tableId) : nullptr;
    return table && table->IsUsable() ? table : nullptr;
}

const void* RecordOf(const DataRow* row)
{
    if (!row)
        return nullptr;
    return row->IsDisabled() ? DataTableManager::GetZeroRecord() : row->GetData();
}

} // namespace

uint32_t GetTableRowCount(uint32_t tableId)
{
    const DataTable* table = UsableTable(tableId);
    return table ? table->GetHeaderCount() : 0;
}

uint32_t GetTableGroupRowCount(uint32_t tableId, uint32_t id)
{
    const DataTable* table = UsableTable(tableId);
    return table ? table->CountGroupRows(id) : 0;
}

const void* GetTableRowData(uint32_t tableId, uint32_t id)
{
    const DataTable* table = UsableTable(tableId);
    return table ? RecordOf(table->FindRow(id)) : nullptr;
}

const void* GetTableRowDataByPair(uint32_t tableId, uint32_t id, uint32_t subId)
{
    const DataTable* table = UsableTable(tableId);
    return table ? RecordOf(table->FindRowByPair(id, subId)) : nullptr;
}

const void* GetTableRowDataAt(uint32_t tableId, uint32_t position)
{
    const DataTable* table = UsableTable(tableId);
    if (!table || position >= table->GetHeaderCount())
        return nullptr;
    return RecordOf(table->GetRowAt(position));
}

const void* GetTableGroupRowData(uint32_t tableId, uint32_t id, uint32_t n)
{
    const DataTable* table = UsableTable(tableId);
    if (!table || n >= table->CountGroupRows(id))
        return nullptr;
    return RecordOf(table->FindGroupRow(id, n));
}

bool GetTableRowKeyAt(uint32_t tableId, uint32_t position, uint32_t* key)
{
    const DataTable* table = UsableTable(tableId);
    if (!table || position >= table->GetHeaderCount())
        return false;
    const DataRow* row = table->GetRowAt(position);
    return row && row->GetKey(key);
}

bool GetTableGroupRowKey(uint32_t tableId, uint32_t id, uint32_t n, uint32_t* subId)
{
    const DataTable* table = UsableTable(tableId);
    if (!table || n >= table->CountGroupRows(id))
        return false;
    const DataRow* row = table->FindGroupRow(id, n);
    return row && row->GetKeyPair(nullptr, subId);
}
