// The whole road: a root list and its tables inside a mounted pack, read by the resource
// manager's loader threads and answered through the table manager.
#include "data/resource/ResourceManager.h"
#include "data/storage/StorageSystem.h"
#include "data/tables/DataTableManager.h"
#include "data/tables/DataTableResource.h"
#include "platform/memory/MallocAllocator.h"
#include "tools/content/PackWriter.h"
#include "tools/content/RootListWriter.h"
#include "tools/content/TableWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

uint32_t Field(const void* record, int i)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + 4 * i, 4);
    return v;
}

class TableLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("torvale-tables-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        const StorageStartOptions options = StorageOptionsUnderFolder(root.string());
        ASSERT_EQ(StorageSystem::Create(0, true, options), 0);
        resources = ResourceManager::Create(2);
        ASSERT_EQ(resources->Initialize(), 0);
        tables = DataTableManager::Create();
    }
    void TearDown() override
    {
        tables->Unload();
        delete tables;
        resources->Shutdown();
        ResourceManager::Destroy();
        StorageSystem::Destroy();
        std::filesystem::remove_all(root);
    }
    bool WaitForTables()
    {
        for (int i = 0; i < 20000 && !DataTableManager::IsLoadFinished(); ++i) {
            resources->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return DataTableManager::IsLoadFinished();
    }

    std::filesystem::path root;
    ResourceManager* resources = nullptr;
    DataTableManager* tables = nullptr;
};

} // namespace

TEST_F(TableLoadTest, RootListAndTablesFromAMountedPack)
{
    RootListWriter list;
    list.AddTable("items", 95);
    list.AddTable("broken", 7);
    list.AddTable("absent", 8);
    TableWriter items(1);
    items.AddRow({1}, TableWriter::Record({0, 10}));
    items.AddRow({2}, TableWriter::Record({0, 20}));
    TableWriter broken(1);
    broken.SetLayout(9);
    broken.AddRow({1}, TableWriter::Record({0, 1}));
    PackWriter pack("dtbx");
    pack.AddStored("root.dtbl", list.Build());
    pack.AddCompressed("items.dtbx", items.Build());
    pack.AddStored("broken.dtbx", broken.Build());
    ASSERT_TRUE(pack.WriteFile((root / "data" / "0000.pac").string()));
    ASSERT_EQ(resources->MountPack("0000.pac"), 0);

    // The table array and handles come from the allocator the caller names.
    MallocAllocator allocator;
    ASSERT_EQ(allocator.Initialize(nullptr, kLockOwned, nullptr, nullptr), 0);
    ASSERT_TRUE(tables->LoadRootList(&allocator));
    ASSERT_TRUE(WaitForTables());
    EXPECT_EQ(tables->GetState(), DataTableManager::kStateLoaded);
    ASSERT_EQ(tables->GetTableCount(), 3u);
    EXPECT_EQ(Field(GetTableRowData(95, 2), 1), 20u);
    EXPECT_EQ(GetTableRowData(95, 3), nullptr);
    EXPECT_EQ(GetTableRowCount(95), 2u);
    // A bad layout and a missing file fail alone; loading still counts as finished.
    EXPECT_EQ(tables->FindTable(7)->m_state, DataTable::kStateFailed);
    EXPECT_EQ(tables->FindTable(7)->m_resource->GetLastError(), ResultCode(0x96130006));
    EXPECT_EQ(tables->FindTable(8)->m_state, DataTable::kStateFailed);
    EXPECT_EQ(GetTableRowData(7, 1), nullptr);
    EXPECT_TRUE(tables->HasFailed());
    tables->Unload();
}

TEST_F(TableLoadTest, MissingRootListFinishesFailed)
{
    ASSERT_TRUE(tables->LoadRootList(nullptr));
    ASSERT_TRUE(WaitForTables());
    EXPECT_EQ(tables->GetState(), DataTableManager::kStateFailed);
    EXPECT_TRUE(tables->HasFailed());
    EXPECT_EQ(tables->FindTable(95), nullptr);
}
