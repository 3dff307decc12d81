#pragma once
// DataTableManager: owns every data table. It reads the root list "dtbx/root.dtbl", which names
// each table and its numeric id, requests every table file from the resource manager, maps
// table ids to tables and answers FindTable, the entry point through which game systems reach
// their configuration. It also offers the content-tag gate that hides rows of content that is
// not enabled in this run.
//
// One per run, reached through Get(). LoadRootList, the gate and the readiness tests run on
// the main thread; the root list's load hook fills the id map before any table can finish and
// the map is only read afterwards, so lookups take no lock.
#include "data/tables/DataTable.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Allocator;
class Resource;

class DataTableManager
{
public:
    static constexpr int32_t kStateNotStarted = 0;
    static constexpr int32_t kStateLoading = 1;
    static constexpr int32_t kStateLoaded = 2;
    static constexpr int32_t kStateFailed = 3;
    static constexpr const char* kRootListPath = "dtbx/root.dtbl";

    // Creates the single manager; answers the existing one when there is one already.
    static DataTableManager* Create();
    static DataTableManager* Get();
    DataTableManager();
    virtual ~DataTableManager();

    // Requests the root list asynchronously; its tables follow from its load hook.
    bool LoadRootList(Allocator* allocator);
    static Resource* CreateRootListResource(void* manager, void* userData);
    static Result ParseRootList(void* manager, Resource* resource);
    static Result OnRootListFinished(void* manager, Resource* resource, int32_t resultState);

    // Parses root-list bytes and requests each table; the core of ParseRootList.
    Result ParseRootListBytes(const uint8_t* data, uint64_t size, const char* folder);

    DataTable* FindTable(uint32_t id) const;
    static bool IsLoadFinished();
    bool HasFailed() const;

    void ExemptTable(uint32_t id);
    void DisableTaggedRows();
    void EnableRowsWithTag(uint32_t tag);

    // Releases the root list and every table and frees the table array.
    void Unload();

    int32_t GetState() const { return m_state; }
    uint64_t GetTableCount() const { return m_tableCount; }
    DataTable* GetTables() { return m_tables; }

    // The read-only all-zero record that disabled rows read as; at least 512 bytes and at
    // least as large as the largest record any loaded table hands out (sized by the gate).
    static const void* GetZeroRecord();

    // 64-bit FNV-1a of the id's four bytes.
    struct IdHash
    {
        size_t operator()(uint32_t id) const noexcept;
    };

private:
    // Calls visit(row, content tag) for every row with a record in every table that is not exempt.
    template <class Visit>
    void ForEachGatedRow(Visit visit);

    Allocator* m_allocator = nullptr;
    Resource* m_rootList = nullptr;
    int32_t m_state = kStateNotStarted;
    DataTable* m_tables = nullptr;
    uint64_t m_tableCount = 0;
    std::unordered_map<uint32_t, DataTable*, IdHash> m_ids;
    std::vector<uint8_t*> m_zeroRecords;  // every zero block handed out stays until destruction
    uint64_t m_zeroSize = 0;
};

// Lookups by table id through the global manager. Each needs a usable table (loaded, not
// failed) and answers null, 0 or false otherwise. The data functions answer the shared zero
// record for a row whose disabled bit is set.
uint32_t GetTableRowCount(uint32_t tableId);
uint32_t GetTableGroupRowCount(uint32_t tableId, uint32_t id);
const void* GetTableRowData(uint32_t tableId, uint32_t id);
const void* GetTableRowDataByPair(uint32_t tableId, uint32_t id, uint32_t subId);
const void* GetTableRowDataAt(uint32_t tableId, uint32_t position);
const void* GetTableGroupRowData(uint32_t tableId, uint32_t id, uint32_t n);
bool GetTableRowKeyAt(uint32_t tableId, uint32_t position, uint32_t* key);
bool GetTableGroupRowKey(uint32_t tableId, uint32_t id, uint32_t n, uint32_t* subId);
