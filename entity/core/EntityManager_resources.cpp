#include "data/resource/ResourceRequestSet.h"
#include "data/resource/ResourceRequestList.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/EntityManager.h"

namespace {

constexpr uint32_t kCharacterSetRequestKind = 4;

}  // namespace

void EntityManager::ResolveKeyRows(const CharacterResourceKey& key, CharacterKeyContext* context)
{
    context->manager = this;
    context->key = key;
    context->rows = OriginRows();
    const uint32_t kind = OriginKind(key.originId);
    if (kind == 0 || kind == 6 || kind >= kOriginKindCount) {
        return;
    }
    OriginRows rows;
    if (!ResolveOriginRows(key.originId, &rows)) {
        return;
    }
    context->rows.rows[kOriginKinds[kind].slot] = rows.OriginRow(kind);
    if (kind != 4 && kind != 5) {
        context->rows.rows[kRowCharacterVariant] = rows.Get(kRowCharacterVariant);
    }
}

void EntityManager::CollectCharacterResources(const CharacterResourceKey& key, ResourceRequestSet* request)
{
    CharacterKeyContext context;
    ResolveKeyRows(key, &context);
    const uint32_t kind = OriginKind(key.originId);
    for (size_t i = 0; i < m_managerListeners.size(); ++i) {
        ComponentManager* manager = m_managerListeners[i];
        if (kind < kOriginKindCount && ((manager->GetCategoryMask() >> kind) & 1) != 0) {
            manager->CollectCharacterResources(key, context, request);
        }
    }
}

bool EntityManager::CollectCachedResources(const CharacterResourceKey& key, std::vector<ResourceRequestSet*>* out)
{
    ResourceRequestSet* request = m_cache.FindRequest(key);
    if (m_cache.GetReferenceCount(key) == 0 || request == nullptr) {
        return false;
    }
    // The request stands for its resources until the resource layer lists them one by one.
    request->AddRef();
    out->push_back(request);
    return true;
}

namespace {

// The managers a key's set concerns: those that hear its kind in at least one world.
bool Concerns(const ComponentManager& manager, uint32_t kind)
{
    return kind < kOriginKindCount && ((manager.GetCategoryMask() >> kind) & 1) != 0 && (manager.GetWorldMask() & 15) != 0;
}

}  // namespace

template <class Call>
bool EntityCharacterResourceCache::ForEachConcerned(const CharacterResourceKey& key, Call call)
{
    CharacterKeyContext context;
    m_owner.ResolveKeyRows(key, &context);
    context.preload = 1;
    const uint32_t kind = OriginKind(key.originId);
    // By position: a manager may join or leave the list while it is asked.
    for (size_t i = 0; i < m_owner.m_managerListeners.size(); ++i) {
        ComponentManager* manager = m_owner.m_managerListeners[i];
        if (Concerns(*manager, kind) && !call(*manager, context)) {
            return false;
        }
    }
    return true;
}

ResourceRequestSet* EntityCharacterResourceCache::Create(const CharacterResourceKey& key)
{
    if (g_resourceRequestList == nullptr) {
        return nullptr;
    }
    ResourceRequestSet* request = g_resourceRequestList->CreateKindRequest(kCharacterSetRequestKind);
    if (request == nullptr) {
        return nullptr;
    }
    request->SetAdding(true);
    ForEachConcerned(key, [&](ComponentManager& manager, const CharacterKeyContext& context) {
        manager.CollectCharacterResources(key, context, request);
        return true;
    });
    request->SetAdding(false);
    if (request->GetCount() == 0) {
        request->Release();
        return nullptr;
    }
    return request;
}

void EntityCharacterResourceCache::OnReleased(const CharacterResourceKey& key, ResourceRequestSet*)
{
    ForEachConcerned(key, [&](ComponentManager& manager, const CharacterKeyContext& context) {
        manager.ReleaseCharacterResources(key, context);
        return true;
    });
}

bool EntityCharacterResourceCache::IsReady(const CharacterResourceKey& key)
{
    // The first manager that is not ready ends the walk.
    return ForEachConcerned(key, [&](ComponentManager& manager, const CharacterKeyContext& context) {
        return manager.AreCharacterResourcesReady(key, context);
    });
}
