#include "gameplay/BehaviourModule.h"

#include <unordered_map>

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"

namespace {

constexpr uint32_t kModuleTable = 71;

std::unordered_map<uint32_t, BehaviourModuleMaker>& ModuleMakers()
{
    static std::unordered_map<uint32_t, BehaviourModuleMaker> makers;
    return makers;
}

}  // namespace

void RegisterBehaviourModuleClass(uint32_t rowId, BehaviourModuleMaker maker)
{
    if (maker != nullptr) {
        ModuleMakers()[rowId] = maker;
    } else {
        ModuleMakers().erase(rowId);
    }
}

BehaviourModule* CreateBehaviourModule(uint32_t rowId, uint32_t ownerEntityId, const uint64_t* parameters)
{
    const auto it = ModuleMakers().find(rowId);
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kModuleTable) : nullptr;
    const DataRow* row = table != nullptr && table->IsUsable() ? table->FindRow(rowId) : nullptr;
    if (it == ModuleMakers().end()) {
        return nullptr;
    }
    BehaviourModule* module = it->second(rowId, ownerEntityId, parameters);
    if (module != nullptr) {
        module->row = row;
    }
    return module;
}
