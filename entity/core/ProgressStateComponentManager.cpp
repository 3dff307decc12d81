#include "entity/core/ProgressStateComponentManager.h"

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "game/services/CharacterSkinWorld.h"

void ProgressStateComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                          const OriginRows& rows)
{
    (void)request;
    const DataRow* definition = rows.Get(kRowTable540);
    if (definition != nullptr && definition->GetData() != nullptr) {
        mask.Set(g_componentTypeIndex<ProgressStateComponent>);
    }
}

void ProgressStateComponentManager::CollectSkinnedEntities(std::vector<SkinnedEntity>* out) const
{
    for (Component* item : GetLiveList()) {
        const auto* component = static_cast<const ProgressStateComponent*>(item);
        const Entity* entity = component->GetEntity();
        if (component->variantRow == nullptr || entity == nullptr) {
            continue;
        }
        SkinnedEntity skinned;
        skinned.entityId = entity->GetId();
        skinned.originId = entity->GetOriginId();
        skinned.variantRow = component->variantRow;
        skinned.builtModelId = component->progressKey[2];
        skinned.builtModelSubId = component->progressKey[3];
        skinned.layoutId = entity->layoutId;
        skinned.typeFiftyFive = true;
        out->push_back(skinned);
    }
}
