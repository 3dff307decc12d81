#include "game/services/ItemRows.h"

#include "game/services/ServiceRows.h"

const DataRow* FindItemRow(uint32_t id)
{
    return FindServiceRow(kItemTableId, id);
}

const DataRow* FindEquipmentRow(uint32_t id)
{
    return FindServiceRow(kEquipmentTableId, id);
}
