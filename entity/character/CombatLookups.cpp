#include "entity/character/CombatLookups.h"

#include "entity/core/ModelComponent.h"
#include "entity/core/ModelComponentData.h"

namespace combat_lookups {

const DataRow* ModelRowOf(const Entity* entity)
{
    const ModelComponent* model = entity != nullptr ? entity->Get<ModelComponent>() : nullptr;
    const ModelComponentData* data = model != nullptr ? model->GetData() : nullptr;
    return data != nullptr ? data->appearanceRow : nullptr;
}

}  // namespace combat_lookups
