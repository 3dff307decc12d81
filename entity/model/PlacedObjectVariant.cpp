#include "entity/model/PlacedObjectVariant.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelSetComponent.h"
#include "world/PlacedObjectRegistry.h"

bool SwitchPlacedObjectVariant(uint32_t layoutId, int32_t variantId)
{
    if (g_placedObjectRegistry == nullptr || g_entityManager == nullptr) {
        return false;
    }
    const uint32_t entityId = g_placedObjectRegistry->FindEntityId(PlacedObjectRegistry::kMainLayer, layoutId);
    Entity* entity = entityId != 0 ? g_entityManager->FindEntity(entityId) : nullptr;
    ModelSetComponent* modelSet = entity != nullptr ? entity->Get<ModelSetComponent>() : nullptr;
    return modelSet != nullptr && modelSet->SwitchVariant(variantId);
}
