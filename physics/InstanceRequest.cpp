#include "physics/InstanceRequest.h"

#include "physics/ShapeDescs.h"

#include <cmath>

bool InstanceRequest::FromDesc(const BodyShapeDesc& desc, uint32_t value, InstanceRequest* out)
{
    if (desc.filterTable == nullptr || desc.tableCount <= 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        out->scale[i] = desc.scale[i];
        out->hashPoint[i] = desc.scale[i];
    }
    out->scale[3] = 1.0f;
    out->value = value;
    out->table.assign(desc.filterTable, desc.filterTable + desc.tableCount);
    return true;
}

bool InstanceRequest::Equals(const InstanceRequest& other) const
{
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(scale[i] - other.scale[i]) <= kScaleTolerance))
            return false;
    }
    if (value != other.value || table.size() != other.table.size())
        return false;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].ToFilterWord() != other.table[i].ToFilterWord())
            return false;
    }
    return true;
}
