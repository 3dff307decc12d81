#include "entity/core/AccessPointComponentManager.h"

#include "data/tables/DataRow.h"
#include "entity/core/OriginRows.h"

void AccessPointComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                        const OriginRows& rows)
{
    (void)request;
    for (OriginRowSlot slot : {kRowTable26, kRowTable37, kRowTable38}) {
        const DataRow* row = rows.Get(slot);
        if (row != nullptr && !row->IsEmpty()) {
            mask.Set(g_componentTypeIndex<AccessPointComponent>);
            return;
        }
    }
}
