#include "entity/core/ProgressStateComponentManager.h"

#include "data/tables/DataRow.h"
#include "entity/core/OriginRows.h"

void ProgressStateComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                          const OriginRows& rows)
{
    (void)request;
    const DataRow* definition = rows.Get(kRowTable540);
    if (definition != nullptr && definition->GetData() != nullptr) {
        mask.Set(g_componentTypeIndex<ProgressStateComponent>);
    }
}
