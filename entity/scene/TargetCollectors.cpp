#include "entity/scene/TargetCollectors.h"

#include "entity/core/Entity.h"
#include "entity/core/EntityReference.h"

bool CollectReferenceEntity(TargetIdList& list, const EntityReference& reference)
{
    if (const Entity* entity = EntityReference::ResolveEntity(reference)) {
        list.Add(entity->GetId());
    }
    return true;
}

void CollectId(TargetIdList& list, uint32_t id) { list.Add(id); }
