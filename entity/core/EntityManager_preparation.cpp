// Character preparation requests of queued character creations.
#include "entity/core/EntityManager.h"

#include <new>

#include "entity/core/CharacterPreparation.h"

#include "data/resource/CharacterLoaderCache.h"

namespace {

EntityCharacterPreparation::BindingSetup g_characterBindingSetup = nullptr;

// The character's file plan: the cached one for the key (or its option-0 plan).
bool IsCharacterPlanCached(const CharacterResourceKey& key)
{
    return g_characterLoaderCache != nullptr && g_characterLoaderCache->Find(key, true) != nullptr;
}

EntityCharacterPreparation* FindPreparationOf(uint32_t creationSerial)
{
    return g_characterPreparationList != nullptr
               ? static_cast<EntityCharacterPreparation*>(g_characterPreparationList->Find(creationSerial))
               : nullptr;
}

} // namespace

void EntityCharacterPreparation::SetBindingSetup(BindingSetup setup)
{
    g_characterBindingSetup = setup;
}

// A missing plan, a failed set-up or a failed file request ends the job quietly: the creation
// later goes on with whatever the resource set provides, and binds its own character.
bool EntityCharacterPreparation::Build(BackgroundRequestList&)
{
    binding.reset();
    if (g_characterBindingSetup != nullptr) {
        std::unique_ptr<CharacterAnimationBinding> made(new (std::nothrow) CharacterAnimationBinding());
        // A binding whose skeletons had not loaded is not kept: taken over, it would give the
        // entity a character without them instead of a failed creation.
        if (made != nullptr && g_characterBindingSetup(resourceKey, request, *made) &&
            (made->flags & CharacterAnimationBinding::kFlagFailed) == 0) {
            binding = std::move(made);
        }
    }
    filesRequested = IsCharacterPlanCached(resourceKey);
    return true;
}

bool TakeCharacterPreparation(uint32_t creationSerial, std::unique_ptr<CharacterAnimationBinding>* binding)
{
    EntityCharacterPreparation* preparation = FindPreparationOf(creationSerial);
    if (preparation == nullptr || !g_characterPreparationList->TakeOver(creationSerial)) {
        return false;
    }
    preparation->resources.Release();
    *binding = std::move(preparation->binding);
    return true;
}

void NotifyCharacterPreparationBuilt(uint32_t creationSerial)
{
    if (EntityCharacterPreparation* preparation = FindPreparationOf(creationSerial)) {
        preparation->entityBuilt = true;
    }
}

bool EntityManager::StartCharacterPreparation(uint32_t creationSerial, const CharacterResourceKey& key,
                                              const EntityCreateInfo& request)
{
    auto* preparation = new (std::nothrow) EntityCharacterPreparation;
    if (preparation == nullptr) {
        return false;
    }
    preparation->key = BackgroundRequestKey{creationSerial, 0};
    preparation->resourceKey = key;
    preparation->request = request;
    preparation->resources.Assign(key);
    return m_preparations.Start(preparation);
}

bool EntityManager::PreparationHoldsCreation(const EntityCreateInfo& request)
{
    if (!UsesPreparationRequest(request)) {
        return false;
    }
    const CharacterPreparationRequest* preparation = m_preparations.Find(request.creationRequestId);
    return preparation != nullptr && (preparation->IsRunning() || preparation->IsDeferred());
}

void EntityManager::OpenCharacterPreparationList(DeltaTimer&)
{
    m_preparations.Open();
}

void EntityManager::CloseCharacterPreparationList(DeltaTimer&)
{
    m_preparations.CloseAndWait();
}
