// Fuzz target: the root list "dtbx/root.dtbl" that names every table. Each input is parsed by a
// fresh table manager over a resource manager that keeps its loads pending (no memory to start
// them), so that only the list's own parsing, the id map and the table requests are exercised;
// then the manager answers lookups and unloads.
#include "data/resource/ResourceManager.h"
#include "data/tables/DataTableManager.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

uint64_t NoMemory() { return 0; }

ResourceManager* Resources()
{
    static ResourceManager* resources = [] {
        ResourceManager* manager = ResourceManager::Create(1);
        manager->SetAvailableMemoryProbe(&NoMemory);
        manager->Initialize();
        return manager;
    }();
    return resources;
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
