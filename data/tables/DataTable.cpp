#include "data/tables/DataTable.h"

#include "data/resource/Resource.h"
#include "data/tables/DataTableFormat.h"
#include "data/tables/DataTableResource.h"
#include "data/tables/TableMemory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr Result kBadLayout = ResultCode(0x96130006);
constexpr Result kNoMemory = ResultCode(0x96130002);

uint32_t ReadU32(const uint8_t* p) noexcept
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t ReadI32(const uint8_t* p) noexcept
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Compares the first n keys of an entry with `keys`, key by key, unsigned.
int CompareKeys(const uint8_t* entry, const uint32_t* keys, uint32_t n) noexcept
{
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t k = ReadU32(entry + 4 * i);
        if (k != keys[i])
            return k < keys[i] ? -1 : 1;
    }
    return 0;
}

// What the validator learned about a file; nothing in the table changes until all of it holds.
struct ParsedLayout
{
    int keyKind = 0;
    uint64_t rowCount = 0;
    uint64_t entriesAt = 0;
    uint64_t indexAt = 0;
    uint32_t groupCount = 0;
    bool dense = false;
    uint32_t firstId = 0;
};

// A run of rows named by an index entry or a tree node must be whole entries inside the row array.
bool RowRunFits(const ParsedLayout& p, int64_t runAt, int32_t count) noexcept
{
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    const uint32_t entrySize = dtbx::EntrySize(p.keyKind);
    if (runAt < static_cast<int64_t>(p.entriesAt))
        return false;
    const uint64_t rel = static_cast<uint64_t>(runAt) - p.entriesAt;
    if (rel % entrySize != 0)
        return false;
    return rel / entrySize + static_cast<uint64_t>(count) <= p.rowCount;
}

bool ValidateNodes(const uint8_t* data, uint64_t size, const ParsedLayout& p, uint64_t at, uint64_t count,
                   bool levelTwo) noexcept
{
    if (at + count * dtbx::kGroupNodeSize > size)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t nodeAt = at + i * dtbx::kGroupNodeSize;
        const uint8_t* node = data + nodeAt;
        if (i > 0 && ReadU32(node) < ReadU32(node - dtbx::kGroupNodeSize))
            return false;
        const int32_t childCount = ReadI32(node + 8);
        if (childCount < 0 || (levelTwo && childCount != 0))
            return false;
        if (childCount > 0) {
            const int64_t childAt = static_cast<int64_t>(nodeAt) + ReadI32(node + 4);
            if (childAt < 0 || !ValidateNodes(data, size, p, static_cast<uint64_t>(childAt),
                                              static_cast<uint64_t>(childCount), true))
                return false;
        }
        if (!RowRunFits(p, static_cast<int64_t>(nodeAt) + ReadI32(node + 12), ReadI32(node + 16)))
            return false;
    }
    return true;
}

bool Validate(const uint8_t* data, uint64_t size, ParsedLayout& p) noexcept
{
    if (!data || size < dtbx::kHeaderSize)
        return false;
    const uint8_t layout = data[dtbx::kLayoutOffset];
    p.keyKind = static_cast<int8_t>(data[dtbx::kKeyKindOffset]);
    if (dtbx::KeyKindForLayout(layout) == 0 || dtbx::KeyKindForLayout(layout) != p.keyKind)
        return false;

    int32_t rows = 0;
    int32_t entries = 0;
    switch (p.keyKind) {
    case 1:
        rows = ReadI32(data + dtbx::kCountOffset);
        entries = ReadI32(data + dtbx::kIndexOffset);
        break;
    case 2:
        rows = ReadI32(data + dtbx::kLayout34RowsOffset);
        entries = ReadI32(data + dtbx::kKind2EntriesOffset);
        break;
    default:
        rows = ReadI32(data + dtbx::kKind2EntriesOffset);
        entries = ReadI32(data + dtbx::kKind3EntriesOffset);
        break;
    }
    if (rows < 0 || entries < 0)
        return false;
    const uint32_t entrySize = dtbx::EntrySize(p.keyKind);
    p.rowCount = static_cast<uint64_t>(rows);
    p.entriesAt = static_cast<uint64_t>(entries);
    if (p.entriesAt + p.rowCount * entrySize > size)
        return false;

    const uint32_t keys = static_cast<uint32_t>(p.keyKind);
    const uint32_t dataAt = dtbx::DataOffsetPosition(p.keyKind);
    for (uint64_t j = 0; j < p.rowCount; ++j) {
        const uint64_t entryAt = p.entriesAt + j * entrySize;
        const uint8_t* entry = data + entryAt;
        const int64_t record = static_cast<int64_t>(entryAt) + ReadI32(entry + dataAt);
        // Every record must hold at least its content tag inside the file.
        if (record < 0 || static_cast<uint64_t>(record) + 4 > size)
            return false;
        if (j > 0) {
            uint32_t previous[3];
            std::memcpy(previous, entry - entrySize, 4 * keys);
            if (CompareKeys(entry, previous, keys) < 0)
                return false;
        }
    }

    if (p.keyKind == 1) {
        p.dense = data[dtbx::kDenseOffset] != 0;
        if (p.dense) {
            p.firstId = ReadU32(data + dtbx::kFirstIdOffset);
            for (uint64_t j = 0; j < p.rowCount; ++j)
                if (ReadU32(data + p.entriesAt + j * entrySize) != p.firstId + j)
                    return false;
        }
        return true;
    }

    const int32_t index = ReadI32(data + dtbx::kIndexOffset);
    const int32_t groups = ReadI32(data + dtbx::kCountOffset);
    if (index < 0 || groups < 0)
        return false;
    p.indexAt = dtbx::kIndexOffset + static_cast<uint64_t>(index);
    p.groupCount = static_cast<uint32_t>(groups);
    if (p.keyKind == 3)
        return ValidateNodes(data, size, p, p.indexAt, p.groupCount, false);

    if (p.indexAt + static_cast<uint64_t>(p.groupCount) * dtbx::kGroupEntrySize > size)
        return false;
    for (uint32_t g = 0; g < p.groupCount; ++g) {
        const uint64_t groupAt = p.indexAt + static_cast<uint64_t>(g) * dtbx::kGroupEntrySize;
        const uint8_t* group = data + groupAt;
        if (g > 0 && ReadU32(group) < ReadU32(group - dtbx::kGroupEntrySize))
            return false;
        if (!RowRunFits(p, static_cast<int64_t>(groupAt) + ReadI32(group + 4), ReadI32(group + 8)))
            return false;
    }
    return true;
}

// Bytes from the start of each record to the next record start (or the end of the file).
uint64_t MeasureLargestRecord(const uint8_t* data, uint64_t size, const ParsedLayout& p)
{
    if (p.rowCount == 0)
        return 0;
    const uint32_t entrySize = dtbx::EntrySize(p.keyKind);
    const uint32_t dataAt = dtbx::DataOffsetPosition(p.keyKind);
    std::vector<uint64_t> starts;
    starts.reserve(p.rowCount);
    for (uint64_t j = 0; j < p.rowCount; ++j) {
        const uint64_t entryAt = p.entriesAt + j * entrySize;
        starts.push_back(static_cast<uint64_t>(static_cast<int64_t>(entryAt) + ReadI32(data + entryAt + dataAt)));
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    uint64_t largest = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const uint64_t end = i + 1 < starts.size() ? starts[i + 1] : size;
        largest = std::max(largest, end - starts[i]);
    }
    return largest;
}

} // namespace

void DataTable::FreeDirectArrays() noexcept
{
    TableFree(m_allocator, m_directRows);
    TableFree(m_allocator, m_positions);
    m_directRows = nullptr;
    m_positions = nullptr;
    m_directSpan = 0;
}

Result DataTable::Build(const uint8_t* data, uint64_t size)
{
    ParsedLayout p;
    if (!Validate(data, size, p))
        return kBadLayout;

    if (p.rowCount > m_handleCapacity || !m_rows) {
        TableFree(m_allocator, m_rows);
        m_rows = nullptr;
        m_handleCapacity = 0;
        if (p.rowCount > 0) {
            m_rows = static_cast<DataRow*>(TableAllocate(m_allocator, p.rowCount * sizeof(DataRow), 8));
            if (!m_rows) {
                m_rowCount = 0;
                return kNoMemory;
            }
            m_handleCapacity = p.rowCount;
        }
    }
    for (uint64_t j = 0; j < p.rowCount; ++j)
        m_rows[j] = DataRow{};

    m_data = data;
    m_size = size;
    m_rowCount = p.rowCount;
    m_keyKind = p.keyKind;
    m_entriesAt = p.entriesAt;
    m_indexAt = p.indexAt;
    m_groupCount = p.groupCount;
    m_dense = p.dense ? 1 : 0;
    m_largestRecord = MeasureLargestRecord(data, size, p);

    const uint32_t entrySize = dtbx::EntrySize(p.keyKind);
    for (uint64_t j = 0; j < p.rowCount; ++j)
        m_rows[j] = DataRow{static_cast<uint64_t>(p.keyKind), data + p.entriesAt + j * entrySize};

    if (p.keyKind != 1)
        return kResultOk;

    const uint32_t firstRowId = p.rowCount ? m_rows[0].KeyAt(0) : 0;
    m_lastId = p.rowCount ? m_rows[p.rowCount - 1].KeyAt(0) : 0;
    if (m_dense) {
        m_firstId = p.firstId;
        return kResultOk;
    }
    FreeDirectArrays();
    if (!HasDirectArray(m_id) || m_lastId == 0)
        return kResultOk;
    m_firstId = firstRowId;
    // The arrays are sized from the id span, so a sparse or hostile id range would ask for
    // gigabytes; such tables (and tables with repeated ids) answer by binary search instead.
    const uint64_t span = static_cast<uint64_t>(m_lastId) - m_firstId + 1;
    if (span > 16 * p.rowCount + 1024)
        return kResultOk;
    for (uint64_t j = 1; j < p.rowCount; ++j)
        if (m_rows[j].KeyAt(0) == m_rows[j - 1].KeyAt(0))
            return kResultOk;
    m_directRows = static_cast<DataRow**>(TableAllocate(m_allocator, span * sizeof(DataRow*), 8));
    m_positions = static_cast<uint32_t*>(TableAllocate(m_allocator, span * sizeof(uint32_t), 8));
    if (!m_directRows || !m_positions) {
        FreeDirectArrays();
        return kResultOk;
    }
    m_directSpan = span;
    uint64_t cursor = 0;
    for (uint64_t i = 0; i < span; ++i) {
        const uint32_t id = static_cast<uint32_t>(m_firstId + i);
        m_positions[i] = static_cast<uint32_t>(cursor);
        if (cursor < p.rowCount && m_rows[cursor].KeyAt(0) == id) {
            m_directRows[i] = &m_rows[cursor];
            ++cursor;
        } else {
            m_directRows[i] = nullptr;
        }
    }
    return kResultOk;
}

void DataTable::ReleaseArrays() noexcept
{
    TableFree(m_allocator, m_rows);
    m_rows = nullptr;
    m_handleCapacity = 0;
    m_rowCount = 0;
    FreeDirectArrays();
    m_data = nullptr;
    m_size = 0;
    m_keyKind = 0;
}

uint32_t DataTable::GetHeaderCount() const noexcept
{
    if (m_keyKind == 0 || !m_data)
        return 0;
    return ReadU32(m_data + dtbx::kCountOffset);
}

const DataRow* DataTable::RowAtEntry(uint64_t entryAt) const noexcept
{
    const uint64_t index = (entryAt - m_entriesAt) / dtbx::EntrySize(static_cast<int>(m_keyKind));
    return index < m_rowCount ? &m_rows[index] : nullptr;
}

int64_t DataTable::SearchRows(const uint32_t* keys, uint32_t keyCount) const noexcept
{
    // Handle j points at entry j, so the search runs over the contiguous entries themselves.
    const uint8_t* entries = m_data + m_entriesAt;
    const uint32_t stride = dtbx::EntrySize(static_cast<int>(m_keyKind));
    uint64_t low = 0;
    uint64_t high = m_rowCount;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        const int c = CompareKeys(entries + middle * stride, keys, keyCount);
        if (c == 0)
            return static_cast<int64_t>(middle);
        if (c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

namespace {
// Binary search over `count` records of `stride` bytes by their first 32-bit key.
const uint8_t* SearchByKey(const uint8_t* base, uint64_t count, uint32_t stride, uint32_t key) noexcept
{
    uint64_t low = 0;
    uint64_t high = count;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        const uint32_t k = ReadU32(base + middle * stride);
        if (k == key)
            return base + middle * stride;
        if (k < key)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}
} // namespace

const uint8_t* DataTable::FindGroupEntry(uint32_t id) const noexcept
{
    if (m_keyKind != 2)
        return nullptr;
    return SearchByKey(m_data + m_indexAt, m_groupCount, dtbx::kGroupEntrySize, id);
}

const uint8_t* DataTable::FindNode(uint32_t id) const noexcept
{
    if (m_keyKind != 3)
        return nullptr;
    return SearchByKey(m_data + m_indexAt, m_groupCount, dtbx::kGroupNodeSize, id);
}

const uint8_t* DataTable::FindChild(const uint8_t* node, uint32_t subId) const noexcept
{
    if (!node)
        return nullptr;
    const int32_t count = ReadI32(node + 8);
    if (count <= 0)
        return nullptr;
    return SearchByKey(node + ReadI32(node + 4), static_cast<uint64_t>(count), dtbx::kGroupNodeSize, subId);
}

const uint8_t* DataTable::FirstLeaf(const uint8_t* node) const noexcept
{
    // Validation allows only two levels, so this descends at most once.
    while (node && ReadI32(node + 8) > 0)
        node = node + ReadI32(node + 4);
    return node;
}

const DataRow* DataTable::FirstRowOf(const uint8_t* node) const noexcept
{
    if (!node || ReadI32(node + 16) <= 0)
        return nullptr;
    return RowAtEntry(static_cast<uint64_t>(node + ReadI32(node + 12) - m_data));
}

uint64_t DataTable::GetRecordSize(const DataRow* row) const noexcept
{
    if (row == nullptr || m_data == nullptr || m_rows == nullptr)
        return 0;
    const auto* record = static_cast<const uint8_t*>(row->GetData());
    if (record == nullptr || record < m_data || record >= m_data + m_size)
        return 0;
    const uint8_t* end = m_data + m_size;
    for (uint64_t j = 0; j < m_rowCount; ++j) {
        const auto* start = static_cast<const uint8_t*>(m_rows[j].GetData());
        if (start != nullptr && start > record && start < end)
            end = start;
    }
    return static_cast<uint64_t>(end - record);
}

const DataRow* DataTable::FindRow(uint32_t id) const noexcept
{
    switch (m_keyKind) {
    case 1: {
        if (m_dense) {
            if (id < m_firstId || id > m_lastId)
                return nullptr;
            const uint64_t at = static_cast<uint64_t>(id) - m_firstId;
            return at < m_rowCount ? &m_rows[at] : nullptr;
        }
        if (m_directRows) {
            if (id < m_firstId || id > m_lastId)
                return nullptr;
            return m_directRows[id - m_firstId];
        }
        const int64_t at = SearchRows(&id, 1);
        return at < 0 ? nullptr : &m_rows[at];
    }
    case 2: {
        const uint8_t* group = FindGroupEntry(id);
        if (!group || ReadI32(group + 8) <= 0)
            return nullptr;
        return RowAtEntry(static_cast<uint64_t>(group + ReadI32(group + 4) - m_data));
    }
    case 3:
        return FirstRowOf(FindChild(FindNode(id), 0));
    default:
        return nullptr;
    }
}

const DataRow* DataTable::FindRowByPair(uint32_t id, uint32_t subId) const noexcept
{
    if (m_keyKind == 2) {
        const uint32_t keys[2] = {id, subId};
        const int64_t at = SearchRows(keys, 2);
        return at < 0 ? nullptr : &m_rows[at];
    }
    if (m_keyKind == 3)
        return FirstRowOf(FindChild(FindNode(id), subId));
    return nullptr;
}

const DataRow* DataTable::GetRowAt(uint64_t position) const noexcept
{
    switch (m_keyKind) {
    case 1:
        return position < m_rowCount ? &m_rows[position] : nullptr;
    case 2: {
        if (position >= m_groupCount)
            return nullptr;
        const uint8_t* group = m_data + m_indexAt + position * dtbx::kGroupEntrySize;
        if (ReadI32(group + 8) <= 0)
            return nullptr;
        return RowAtEntry(static_cast<uint64_t>(group + ReadI32(group + 4) - m_data));
    }
    case 3:
        if (position >= m_groupCount)
            return nullptr;
        return FirstRowOf(FirstLeaf(m_data + m_indexAt + position * dtbx::kGroupNodeSize));
    default:
        return nullptr;
    }
}

const DataRow* DataTable::FindGroupRow(uint32_t id, uint32_t n) const noexcept
{
    if (m_keyKind == 2) {
        const uint8_t* group = FindGroupEntry(id);
        if (!group || n >= static_cast<uint32_t>(std::max(ReadI32(group + 8), 0)))
            return nullptr;
        return RowAtEntry(static_cast<uint64_t>(group + ReadI32(group + 4) - m_data) + uint64_t{n} * dtbx::kEntrySize2);
    }
    if (m_keyKind == 3) {
        const uint8_t* node = FindNode(id);
        if (!node || n >= static_cast<uint32_t>(std::max(ReadI32(node + 8), 0)))
            return nullptr;
        const uint8_t* child = node + ReadI32(node + 4) + uint64_t{n} * dtbx::kGroupNodeSize;
        return FirstRowOf(FirstLeaf(child));
    }
    return nullptr;
}

uint32_t DataTable::CountGroupRows(uint32_t id) const noexcept
{
    const uint8_t* found = m_keyKind == 2 ? FindGroupEntry(id) : m_keyKind == 3 ? FindNode(id) : nullptr;
    if (!found)
        return 0;
    return static_cast<uint32_t>(std::max(ReadI32(found + 8), 0));
}

uint32_t DataTable::CountSubGroupRows(uint32_t id, uint32_t subId) const noexcept
{
    if (m_keyKind != 3)
        return 0;
    const uint8_t* child = FindChild(FindNode(id), subId);
    return child ? static_cast<uint32_t>(std::max(ReadI32(child + 16), 0)) : 0;
}

const DataRow* DataTable::FindSubGroupRow(uint32_t id, uint32_t subId, uint32_t n) const noexcept
{
    if (m_keyKind != 3)
        return nullptr;
    const uint8_t* child = FindChild(FindNode(id), subId);
    if (!child || n >= static_cast<uint32_t>(std::max(ReadI32(child + 16), 0)))
        return nullptr;
    return RowAtEntry(static_cast<uint64_t>(child + ReadI32(child + 12) - m_data) + uint64_t{n} * dtbx::kEntrySize3);
}

DataRowSpan DataTable::GetGroupRows(uint32_t id) const noexcept
{
    const uint8_t* group = FindGroupEntry(id);
    if (!group || ReadI32(group + 8) <= 0)
        return {};
    const DataRow* first = RowAtEntry(static_cast<uint64_t>(group + ReadI32(group + 4) - m_data));
    return {const_cast<DataRow*>(first), static_cast<uint32_t>(ReadI32(group + 8))};
}

DataRowSpan DataTable::GetSubGroupRows(uint32_t id, uint32_t subId) const noexcept
{
    if (m_keyKind != 3)
        return {};
    const uint8_t* child = FindChild(FindNode(id), subId);
    const DataRow* first = FirstRowOf(child);
    if (!first)
        return {};
    return {const_cast<DataRow*>(first), static_cast<uint32_t>(ReadI32(child + 16))};
}

bool DataTable::GetRowIndex(const DataRow* row, uint32_t* position) const noexcept
{
    if (!row || row->IsEmpty() || m_keyKind == 0)
        return false;
    uint32_t found = 0;
    if (m_keyKind == 1) {
        const uint32_t id = row->KeyAt(0);
        if (m_dense || m_positions) {
            if (id < m_firstId || id > m_lastId)
                return false;
            found = m_dense ? id - m_firstId : m_positions[id - m_firstId];
        } else {
            if (!m_rows || row < m_rows || row >= m_rows + m_rowCount)
                return false;
            found = static_cast<uint32_t>(row - m_rows);
        }
    } else {
        uint32_t keys[3];
        if (!row->CopyKeys(keys, static_cast<uint32_t>(m_keyKind)))
            return false;
        const DataRowSpan span = m_keyKind == 2 ? GetGroupRows(keys[0]) : GetSubGroupRows(keys[0], keys[1]);
        uint32_t i = 0;
        while (i < span.count && CompareKeys(span.first[i].entry, keys, static_cast<uint32_t>(m_keyKind)) != 0)
            ++i;
        if (i == span.count)
            return false;
        found = i;
    }
    if (position)
        *position = found;
    return true;
}

Resource* DataTable::CreateTableResource(void*, void* userData)
{
    auto* resource = new (std::nothrow) DataTableResource(&DataTable::OnLoaded, &DataTable::OnLoadFinished, userData);
    if (resource)
        resource->SetFlags(Resource::kFlagLocalised);
    return resource;
}

Result DataTable::OnLoaded(void* user, Resource* resource)
{
    auto* table = static_cast<DataTable*>(user);
    const Result r = table->Build(resource->GetData(), resource->GetDataSize());
    // A refused reload must not leave handles into the bytes the reload already freed.
    if (Failed(r) && table->m_data && table->m_data != resource->GetData())
        table->ReleaseArrays();
    return r;
}

Result DataTable::OnLoadFinished(void* user, Resource*, int32_t resultState)
{
    static_cast<DataTable*>(user)->m_state = resultState == Resource::kResultLoaded ? kStateLoaded : kStateFailed;
    return 0;
}

void DataTable::Release()
{
    if (m_resource)
        m_resource->DetachHooks();
    ReleaseArrays();
    if (m_resource) {
        m_resource->Release();
        m_resource = nullptr;
    }
}

bool DataTable::HasFailed() const noexcept
{
    if (!m_resource)
        return false;
    const int32_t state = m_resource->GetResultState();
    return state == Resource::kResultFailed || state == Resource::kResultCancelled;
}

bool DataTable::IsUsable() const noexcept
{
    return (m_state == kStateLoaded || m_state == kStateFailed) && !HasFailed() && m_keyKind != 0;
}
