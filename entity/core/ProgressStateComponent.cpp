#include "entity/core/ProgressStateComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "game/services/CharacterSkinSystem.h"

bool ProgressStateComponent::ComputeKey(const DataRow* variantRow, uint32_t key[4])
{
    // The saved value of a slot and the condition that gates it are kept by the skin system.
    SkinModelKeys found;
    if (g_characterSkinSystem == nullptr || !g_characterSkinSystem->ResolveSkinModel(&found, variantRow)) {
        return false;
    }
    key[0] = found.characterId;
    key[1] = found.variantId;
    key[2] = found.modelId;
    key[3] = found.modelSubId;
    return true;
}

bool ProgressStateComponent::Prepare(const ComponentBuildContext& context)
{
    const Entity* entity = context.entity;
    if (entity != nullptr && entity->GetComponentMask().Test(g_componentTypeIndex<AnimationComponent>)) {
        ComputeKey(FindEntityVariantRow(*entity), progressKey);
    }
    return true;
}

bool ProgressStateComponent::Initialize(const ComponentBuildContext& context)
{
    variantRow = context.rows != nullptr ? context.rows->Get(kRowCharacterVariant) : nullptr;
    return true;
}
