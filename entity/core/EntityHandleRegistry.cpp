#include "entity/core/EntityHandleRegistry.h"

#include <algorithm>
#include <new>

#include "entity/core/Entity.h"
#include "entity/core/EntityBlockPool.h"
#include "entity/core/EntityManager.h"
#include "entity/core/EntityResults.h"
#include "game/loop/FrameStepRegistry.h"
#include "world/MapManager.h"

EntityHandleRegistry* g_entityHandleRegistry = nullptr;

namespace {

// The pool handles return their blocks to; null while no registry has one.
EntityBlockPool* g_entityHandlePool = nullptr;

} // namespace

EntityHandleRegistry::EntityHandleRegistry()
{
    // Never more than the pool's handles: the map does not rehash under its lock-free readers.
    m_map.max_load_factor(1.0f);
    m_map.reserve(kHandleCapacity);
}

EntityHandleRegistry::~EntityHandleRegistry()
{
    Shutdown();
    Release();
    if (g_entityHandlePool == m_pool.get()) {
        g_entityHandlePool = nullptr;
    }
    if (m_pool != nullptr && m_pool->GetBlocksInUse() != 0) {
        // Handles still held elsewhere keep their memory; they only run their destructor when
        // released.
        (void)m_pool.release();
    }
    g_entityHandleRegistry = nullptr;
}

bool EntityHandleRegistry::Initialize()
{
    if (m_pool == nullptr) {
        m_pool = std::make_unique<EntityBlockPool>();
        if (!m_pool->Initialize(sizeof(EntityHandle), kHandleCapacity)) {
            m_pool.reset();
            return false;
        }
        g_entityHandlePool = m_pool.get();
    }
    if (!m_listening) {
        if (g_entityManager != nullptr) {
            g_entityManager->AddEntityListener(this);
        }
        if (g_mapManager != nullptr) {
            g_mapManager->AddListener(this);
        }
        FrameDelegate merge;
        merge.BindMember<EntityHandleRegistry, &EntityHandleRegistry::MergePendingStep>(this);
        RegisterFrameStep(FrameStep::kEntityHandleRegistryStep, merge);
        m_listening = true;
    }
    return true;
}

void EntityHandleRegistry::Shutdown()
{
    if (!m_listening) {
        return;
    }
    if (g_entityManager != nullptr) {
        g_entityManager->RemoveEntityListener(this);
    }
    if (g_mapManager != nullptr) {
        g_mapManager->RemoveListener(this);
    }
    const FrameDelegate* bound = FindFrameStep(FrameStep::kEntityHandleRegistryStep);
    if (bound != nullptr && bound->Target() == this) {
        UnregisterFrameStep(FrameStep::kEntityHandleRegistryStep);
    }
    m_listening = false;
}

EntityHandle* EntityHandleRegistry::FindMapped(EntityId id) const
{
    auto it = m_map.find(id);
    return it != m_map.end() ? it->second : nullptr;
}

EntityHandle* EntityHandleRegistry::FindPending(EntityId id) const
{
    for (EntityHandle* handle : m_pending) {
        if (handle->GetId() == id) {
            return handle;
        }
    }
    return nullptr;
}

EntityHandleRef EntityHandleRegistry::AcquireHandle(EntityId id)
{
    if (id == kNoEntity) {
        return {};
    }
    if (EntityHandle* mapped = FindMapped(id)) {
        mapped->AddRef();
        EntityHandleRef ref(mapped);
        if (mapped->IsGone()) {
            ref.Reset();
        }
        return ref;
    }
    host::CriticalSectionScope lock(m_lock);
    if (EntityHandle* pending = FindPending(id)) {
        if (pending->IsGone()) {
            return {};
        }
        pending->AddRef();
        return EntityHandleRef(pending);
    }
    void* block = m_pool != nullptr ? m_pool->Allocate() : nullptr;
    if (block == nullptr) {
        return ReportResult("EntityHandleRegistry", nullptr, kResultPoolExhausted, kLevelError), EntityHandleRef();
    }
    EntityHandle* handle = ::new (block) EntityHandle(id);
    handle->AddRef(); // the pending list's
    m_pending.push_back(handle);
    return EntityHandleRef(handle);
}

void EntityHandleRegistry::MergePending()
{
    std::vector<EntityHandle*> pending;
    {
        host::CriticalSectionScope lock(m_lock);
        pending.swap(m_pending);
    }
    for (EntityHandle* handle : pending) {
        // The map takes over the pending list's reference.
        auto [it, inserted] = m_map.emplace(handle->GetId(), handle);
        if (!inserted) {
            handle->Release();
        }
    }
    for (EntityId id : m_destroyed) {
        auto it = m_map.find(id);
        if (it == m_map.end()) {
            continue;
        }
        EntityHandle* handle = it->second;
        m_map.erase(it);
        handle->Reset();
        handle->Release();
    }
    m_destroyed.clear();
}

void EntityHandleRegistry::EmptyLists(bool resetMapped)
{
    std::vector<EntityHandle*> pending;
    {
        host::CriticalSectionScope lock(m_lock);
        pending.swap(m_pending);
    }
    for (EntityHandle* handle : pending) {
        handle->Release();
    }
    m_destroyed.clear();
    std::vector<EntityHandle*> mapped;
    mapped.reserve(m_map.size());
    for (auto& entry : m_map) {
        mapped.push_back(entry.second);
    }
    m_map.clear();
    for (EntityHandle* handle : mapped) {
        if (resetMapped) {
            handle->Reset();
        }
        handle->Release();
    }
}

void EntityHandleRegistry::OnBeforeDestruction(Entity& entity)
{
    m_destroyed.push_back(entity.GetId());
}

void EntityHandleRegistry::OnAfterDestruction(Entity& entity)
{
    const EntityId id = entity.GetId();
    if (EntityHandle* mapped = FindMapped(id)) {
        mapped->MarkGone();
        return;
    }
    host::CriticalSectionScope lock(m_lock);
    if (EntityHandle* pending = FindPending(id)) {
        pending->MarkGone();
    }
}

void EntityHandleRegistry::ForgetAllEntities()
{
    for (auto& entry : m_map) {
        m_destroyed.push_back(entry.first);
    }
}

uint32_t EntityHandleRegistry::GetLiveHandleCount() const
{
    return m_pool != nullptr ? m_pool->GetBlocksInUse() : 0;
}

void EntityHandleRegistry::FreeHandleBlock(EntityHandle* handle)
{
    if (g_entityHandlePool != nullptr) {
        g_entityHandlePool->Free(handle);
    }
}
