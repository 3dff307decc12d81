#include "entity/character/CreationModelPreparation.h"

#include "data/resource/CharacterFileSet.h"
#include "data/resource/CharacterLoaderCache.h"
#include "data/resource/CharacterResourceKey.h"
#include "data/resource/ResourceCache.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/PreparedRenderModel.h"
#include "render/ModelResource.h"

namespace {

// The creation's file set as entity creation will find it (the option byte falls back to 0).
const CharacterFileSet* FindCreationFileSet(const EntityCreateInfo& info)
{
    if (g_characterLoaderCache == nullptr) {
        return nullptr;
    }
    const CharacterResourceKey key{info.originId, info.resourceVariant,
                                   static_cast<uint8_t>(info.HasFlag(kCreateUseOptionVariant) ? 1 : 0)};
    return g_characterLoaderCache->Find(key, true);
}

}  // namespace

bool PrepareCreationModels(const EntityCreateInfo& info)
{
    const CharacterFileSet* set = FindCreationFileSet(info);
    if (set == nullptr || g_resourceCache == nullptr) {
        return false;
    }
    bool any = false;
    for (uint32_t slot = 0; slot < CharacterFileSet::kModelSlots; ++slot) {
        if (CharacterFileSet::IsEmpty(set->modelPath[slot])) {
            continue;
        }
        Resource* resource = g_resourceCache->FindOrLoad(set->modelPath[slot]);
        if (resource == nullptr) {
            continue;
        }
        // Made as the animation component would make it: for the origin kind, under the
        // skeleton unless the entity is to carry flag 0.
        if (IsKindOf(&ModelResource::s_runtimeType, resource) &&
            RequestPreparedModel(info.creationRequestId, slot, static_cast<ModelResource*>(resource),
                                 static_cast<uint8_t>(info.GetKind()), info.HasFlag(kCreateCopyFlag0))) {
            any = true;
        }
        resource->Release();
    }
    return any;
}

bool AreCreationModelsPrepared(const EntityCreateInfo& info)
{
    const CharacterFileSet* set = FindCreationFileSet(info);
    if (set == nullptr || g_renderModelRequestList == nullptr) {
        return false;
    }
    for (uint32_t slot = 0; slot < CharacterFileSet::kModelSlots; ++slot) {
        if (!CharacterFileSet::IsEmpty(set->modelPath[slot]) &&
            !g_renderModelRequestList->IsPending(BackgroundRequestKey{info.creationRequestId, slot})) {
            return true;
        }
    }
    return false;
}
