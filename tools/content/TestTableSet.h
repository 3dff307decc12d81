#pragma once
// TestTableSet: data tables for a test, reachable through the data table manager (FindTableRow,
// GetTableRowData ...): a resource manager whose loads stay pending (its memory probe answers 0)
// and a table manager whose root list names the given table ids; each table is then filled from a
// TableWriter's bytes and marked loaded. Close lets the pending loads finish and removes both
// managers. One set at a time; main thread.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"

class TestTableSet {
public:
    TestTableSet() = default;
    TestTableSet(const TestTableSet&) = delete;
    TestTableSet& operator=(const TestTableSet&) = delete;
    ~TestTableSet() { Close(); }

    // False when a manager cannot be made or the root list is refused.
    bool Open(std::initializer_list<int32_t> tableIds)
    {
        s_memory = 0;
        m_resources = ResourceManager::Create(1);
        if (m_resources == nullptr) {
            return false;
        }
        m_resources->SetAvailableMemoryProbe(&Memory);
        if (m_resources->Initialize() != 0) {
            return false;
        }
        m_tables = DataTableManager::Create();
        RootListWriter list;
        for (int32_t id : tableIds) {
            list.AddTable("t" + std::to_string(id), id);
        }
        const std::vector<uint8_t> bytes = list.Build();
        if (m_tables == nullptr || m_tables->ParseRootListBytes(bytes.data(), bytes.size(), "dtbx") != 0) {
            return false;
        }
        DataTableManager::OnRootListFinished(m_tables, nullptr, Resource::kResultLoaded);
        return true;
    }

    // Builds table `id` from the writer; false when the root list did not name it or the bytes
    // are refused.
    bool Fill(uint32_t id, const TableWriter& writer)
    {
        DataTable* table = m_tables != nullptr ? m_tables->FindTable(id) : nullptr;
        if (table == nullptr) {
            return false;
        }
        m_files.push_back(writer.Build());
        if (table->Build(m_files.back().data(), m_files.back().size()) != 0) {
            return false;
        }
        table->m_state = DataTable::kStateLoaded;
        return true;
    }

    void Close()
    {
        if (m_resources == nullptr) {
            return;
        }
        s_memory = UINT64_MAX;
        for (int i = 0; i < 10000 && !m_resources->IsIdle(); ++i) {
            m_resources->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (m_tables != nullptr) {
            m_tables->Unload();
            delete m_tables;
            m_tables = nullptr;
        }
        m_resources->Shutdown();
        ResourceManager::Destroy();
        m_resources = nullptr;
        m_files.clear();
    }

    DataTableManager* Tables() const { return m_tables; }

private:
    static uint64_t Memory() { return s_memory; }

    static inline uint64_t s_memory = 0;
    ResourceManager* m_resources = nullptr;
    DataTableManager* m_tables = nullptr;
    std::vector<std::vector<uint8_t>> m_files;
};
