// Character preparation requests of queued character creations.
#include "entity/core/EntityManager.h"

#include "data/resource/CharacterLoaderCache.h"

namespace {

// The preparation of one queued creation: a copy of its description and a reference to the
// character's shared resource set, held until the request is freed.
class EntityCharacterPreparation final : public CharacterPreparationRequest {
public:
    EntityCreateInfo request;
    CharacterResourceRef resources;
    bool filesRequested = false;

protected:
    // A missing plan or a failed file request ends the job quietly: the creation later goes on
    // with whatever the resource set provides.
    bool Build(BackgroundRequestList&) override
    {
        filesRequested = RequestCharacterFilesOf(resourceKey);
        return true;
    }

private:

private:
    // The character's file plan: the cached one for the key (or its option-0 plan). Without one the
    // plan is made from the origin's rows and its model files requested by the character model
    // subsystem's loader, which does not exist yet.
    static bool RequestCharacterFilesOf(const CharacterResourceKey& key)
    {
        return g_characterLoaderCache != nullptr && g_characterLoaderCache->Find(key, true) != nullptr;
    }
};

} // namespace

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
