#pragma once
// What the actor-record tests build on: a data table manager whose tables (the movement rows of
// table 42, the action values of table 713 and the command rows of table 15) are built with the
// project's table writer, so that row lookups by table id find them.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/OriginRows.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"

namespace actor_test {

// Table loads stay pending (no memory) while a test runs, so the filled tables are not
// replaced; the tear-down lets them finish.
inline uint64_t g_actorMemory = 0;
inline uint64_t ActorMemoryProbe() { return g_actorMemory; }

// A record of `count` 32-bit columns, all 0 but those given (floats by bit pattern).
inline std::vector<uint8_t> FloatRecord(uint32_t count, const std::map<uint32_t, float>& floats,
                                        const std::map<uint32_t, uint32_t>& words = {})
{
    std::vector<uint32_t> columns(count, 0);
    for (const auto& [column, value] : floats) {
        columns[column] = std::bit_cast<uint32_t>(value);
    }
    for (const auto& [column, value] : words) {
        columns[column] = value;
    }
    std::vector<uint8_t> bytes(columns.size() * 4);
    std::memcpy(bytes.data(), columns.data(), bytes.size());
    return bytes;
}

class ActorTables : public ::testing::Test {
protected:
    static constexpr uint32_t kColumns = 64;

    void SetUp() override
    {
        resources = ResourceManager::Create(1);
        g_actorMemory = 0;
        resources->SetAvailableMemoryProbe(&ActorMemoryProbe);
        ASSERT_EQ(resources->Initialize(), 0);
        tables = DataTableManager::Create();
        RootListWriter list;
        for (int32_t id : {15, 42, 713}) {
            list.AddTable("t" + std::to_string(id), id);
        }
        const std::vector<uint8_t> bytes = list.Build();
        ASSERT_EQ(tables->ParseRootListBytes(bytes.data(), bytes.size(), "dtbx"), 0);
        DataTableManager::OnRootListFinished(tables, nullptr, Resource::kResultLoaded);
    }

    void TearDown() override
    {
        g_actorMemory = UINT64_MAX;
        for (int i = 0; i < 10000 && !resources->IsIdle(); ++i) {
            resources->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        tables->Unload();
        delete tables;
        resources->Shutdown();
        ResourceManager::Destroy();
    }

    // Builds table `id` from the writer; its rows are then found by FindTableRow.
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

}  // namespace actor_test
