// Fuzz target: the root list "dtbx/root.dtbl" that names every table. Each input is parsed by a
// fresh table manager over a resource manager that keeps its loads pending (no memory to start
// them), so that only the list's own parsing, the id map and the table requests are exercised;
// then the manager answers lookups and unloads.
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTableManager.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The resource manager holds every requested table as a pending load. Each so many inputs it is
// let go (its loads may start, find no file and fail) and made anew, so that a long run does
// not grow by what the earlier inputs requested.
constexpr uint32_t kInputsPerManager = 4096;

bool g_holdLoads = true;
uint64_t Memory() { return g_holdLoads ? 0 : UINT64_MAX; }

ResourceManager* Resources()
{
    static ResourceManager* manager = nullptr;
    static uint32_t inputs = 0;
    if (manager && ++inputs % kInputsPerManager == 0) {
        g_holdLoads = false;
        for (int i = 0; i < 100000 && !manager->IsIdle(); ++i) {
            manager->Tick();
            std::this_thread::yield();
        }
        manager->Shutdown();
        ResourceManager::Destroy();
        manager = nullptr;
    }
    if (!manager) {
        g_holdLoads = true;
        manager = ResourceManager::Create(1);
        manager->SetAvailableMemoryProbe(&Memory);
        manager->Initialize();
    }
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Resources();
    auto bytes = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::memcpy(bytes.get(), data, size);
    DataTableManager tables;
    tables.ParseRootListBytes(bytes.get(), size, "dtbx");
    DataTableManager::OnRootListFinished(&tables, nullptr, 2);
    for (uint64_t i = 0; i < tables.GetTableCount(); ++i)
        tables.FindTable(static_cast<uint32_t>(tables.GetTables()[i].m_id));
    tables.HasFailed();
    tables.Unload();
    return 0;
}
