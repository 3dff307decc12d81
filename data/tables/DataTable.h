#pragma once
// DataTable: one loaded ".dtbx" file of rows keyed by one, two or three 32-bit numbers.
// The table keeps the file bytes (through its resource) and an array of row handles into them;
// every lookup searches the file's own sorted entries and index, allocates nothing and takes no
// lock. Entries live in the DataTableManager's table array. Loading (OnLoaded) runs on a loader
// thread before any reader sees the table; afterwards only the content-tag gate, on the main
// thread before the game runs, writes the handles' disabled bits.
#include "data/tables/DataRow.h"
#include "platform/core/Result.h"

#include <cstdint>

class Allocator;
class Resource;
class DataTableResource;
struct ResourceFactory;

// A run of consecutive row handles: the rows of one group or sub-group.
struct DataRowSpan
{
    DataRow* first = nullptr;
    uint32_t count = 0;
};

class DataTable
{
public:
    // Table states.
    static constexpr int32_t kStateEmpty = 0;
    static constexpr int32_t kStateLoading = 1;
    static constexpr int32_t kStateLoaded = 2;
    static constexpr int32_t kStateFailed = 3;

    // Tables whose key kind 1 rows are also reachable through a direct id-indexed array.
    static bool HasDirectArray(int32_t tableId) noexcept { return tableId == 26 || tableId == 213 || tableId == 370; }

    // Factory of a table's resource; `userData` is the DataTable entry.
    static Resource* CreateTableResource(void* bound, void* userData);
    // Load hook: reads the header and builds the handles from the resource's bytes.
    static Result OnLoaded(void* table, Resource* resource);
    // State hook: state 2 when the resource loaded, otherwise 3.
    static Result OnLoadFinished(void* table, Resource* resource, int32_t resultState);

    // Builds the handles over `data` (the file bytes, kept alive by the caller). Validates every
    // offset, count, key kind and sort order first; a bad file answers 0x96130006 and leaves the
    // table as it was. 0x96130002 when the handle array cannot be allocated.
    Result Build(const uint8_t* data, uint64_t size);

    // Frees the handle array and the direct arrays and releases the resource.
    void Release();
    // Frees the handle array and the direct arrays only.
    void ReleaseArrays() noexcept;
    // True when the table has a resource whose load failed or was cancelled.
    bool HasFailed() const noexcept;
    // Exists, finished loading and did not fail.
    bool IsUsable() const noexcept;

    const DataRow* FindRow(uint32_t id) const noexcept;
    const DataRow* FindRowByPair(uint32_t id, uint32_t subId) const noexcept;
    const DataRow* GetRowAt(uint64_t position) const noexcept;
    const DataRow* FindGroupRow(uint32_t id, uint32_t n) const noexcept;
    uint32_t CountGroupRows(uint32_t id) const noexcept;
    uint32_t CountSubGroupRows(uint32_t id, uint32_t subId) const noexcept;
    const DataRow* FindSubGroupRow(uint32_t id, uint32_t subId, uint32_t n) const noexcept;
    DataRowSpan GetGroupRows(uint32_t id) const noexcept;
    DataRowSpan GetSubGroupRows(uint32_t id, uint32_t subId) const noexcept;
    bool GetRowIndex(const DataRow* row, uint32_t* position) const noexcept;

    // The count at header offset 36: rows for key kind 1, groups for kinds 2 and 3.
    uint32_t GetHeaderCount() const noexcept;

    // Row handles in file order, for the content-tag gate.
    DataRow* Rows() noexcept { return m_rows; }
    uint64_t RowCount() const noexcept { return m_rows ? m_rowCount : 0; }
    // The file bytes the handles point into (null and 0 before Build).
    const uint8_t* Bytes() const noexcept { return m_data; }
    uint64_t ByteSize() const noexcept { return m_data ? m_size : 0; }
    // Bytes from the start of the largest data record to the next record or the end of the file.
    uint64_t LargestRecord() const noexcept { return m_largestRecord; }
    // The room of one row's data record: bytes from its start to the next record start of the
    // table or the end of the file. 0 for an empty handle or a record outside this table's
    // bytes. Walks every row, so it suits small tables and reads that are not per frame.
    uint64_t GetRecordSize(const DataRow* row) const noexcept;

    Allocator* m_allocator = nullptr;
    int32_t m_id = 0;
    int32_t m_state = kStateEmpty;
    DataRow* m_rows = nullptr;
    DataRow** m_directRows = nullptr;
    uint32_t* m_positions = nullptr;
    uint64_t m_rowCount = 0;
    DataTableResource* m_resource = nullptr;
    int64_t m_keyKind = 0;
    uint8_t m_exempt = 0;
    uint8_t m_dense = 0;
    uint32_t m_firstId = 0;
    uint32_t m_lastId = 0;

private:
    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    uint64_t m_handleCapacity = 0;  // handles the current array can hold
    uint64_t m_entriesAt = 0;       // file offset of the first row entry
    uint64_t m_indexAt = 0;         // file offset of the group index or tree
    uint32_t m_groupCount = 0;
    uint64_t m_directSpan = 0;      // entries of the direct and position arrays
    uint64_t m_largestRecord = 0;

    void FreeDirectArrays() noexcept;
    const DataRow* RowAtEntry(uint64_t entryAt) const noexcept;
    const uint8_t* FindGroupEntry(uint32_t id) const noexcept;
    const uint8_t* FindNode(uint32_t id) const noexcept;
    const uint8_t* FindChild(const uint8_t* node, uint32_t subId) const noexcept;
    const uint8_t* FirstLeaf(const uint8_t* node) const noexcept;
    const DataRow* FirstRowOf(const uint8_t* node) const noexcept;
    int64_t SearchRows(const uint32_t* keys, uint32_t keyCount) const noexcept;
};
