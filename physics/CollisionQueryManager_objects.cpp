#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "physics/MultiPartBody.h"
#include "game/loop/GameFrameClock.h"
#include "platform/core/Result.h"

#include <algorithm>
#include <new>

namespace {

constexpr Result kResultNoObjectBlock = ResultCode(0x96020000);
// Entries a bounded release drain takes before it looks at the frame's step budget.
constexpr uint32_t kReleaseBound = 1000;

// Builds a collision object of type T in `block` with the owner, id, body interface and pool.
template <class T, size_t BlockSize = CollisionQueryManager::kObjectBlockSize>
T* ConstructCollisionObject(void* block, CollisionObjectPool* pool, uint64_t id, PhysicsBodyInterface* bodies,
                            const CollisionBodyOwner& owner)
{
    static_assert(sizeof(T) <= BlockSize, "a collision object must fit its block");
    T* object = ::new (block) T();
    object->SetHomePool(pool);
    object->SetObjectId(id);
    object->SetBodyInterface(bodies);
    object->Owner() = owner;
    object->SetActivationFlags(CollisionBody::kInSimulation);
    return object;
}

}  // namespace

uint64_t CollisionQueryManager::NextObjectId()
{
    uint64_t id = m_objectIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    while (id == 0)
        id = m_objectIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    return id;
}

void* CollisionQueryManager::TakeBlock(Pool pool)
{
    void* block = m_pools[pool].Allocate();
    if (block == nullptr)
        ReportResult("", nullptr, kResultNoObjectBlock, kLevelError);
    return block;
}

CharacterProxy* CollisionQueryManager::CreateCharacterProxy(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner)
{
    void* block = TakeBlock(kProxyPool);
    if (block == nullptr)
        return nullptr;
    CharacterProxy* proxy =
        ConstructCollisionObject<CharacterProxy>(block, &m_pools[kProxyPool], NextObjectId(), bodies, owner);
    m_proxies.Add(proxy);
    return proxy;
}

MultiPartBody* CollisionQueryManager::CreateMultiPartBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner)
{
    void* block = TakeBlock(kMultiPartPool);
    if (block == nullptr)
        return nullptr;
    MultiPartBody* body = ConstructCollisionObject<MultiPartBody, kMultiPartBlockSize>(
        block, &m_pools[kMultiPartPool], NextObjectId(), bodies, owner);
    m_multiParts.Add(body);
    return body;
}

AttachedCollisionObject* CollisionQueryManager::CreateAttachedHierarchy(PhysicsBodyInterface* bodies,
                                                                        const CollisionBodyOwner& owner)
{
    void* block = TakeBlock(kAttachedPool);
    if (block == nullptr)
        return nullptr;
    AttachedCollisionObject* object = ConstructCollisionObject<AttachedCollisionObject>(
        block, &m_pools[kAttachedPool], NextObjectId(), bodies, owner);
    object->SetManager(this);
    ListHierarchy(object);
    return object;
}

DeferredBody* CollisionQueryManager::MakeDeferredBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner,
                                                     bool queued)
{
    void* block = TakeBlock(kDeferredPool);
    if (block == nullptr)
        return nullptr;
    DeferredBody* body =
        ConstructCollisionObject<DeferredBody>(block, &m_pools[kDeferredPool], NextObjectId(), bodies, owner);
    body->SetListener(this);
    if (queued) {
        body->SetFlags(body->GetFlags() | DeferredBody::kQueued);
        std::lock_guard<std::mutex> hold(m_creationLock);
        m_creationQueue.push_back(body);
    } else {
        MarkDirty(body);
    }
    return body;
}

DeferredBody* CollisionQueryManager::CreateDeferredBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner)
{
    return MakeDeferredBody(bodies, owner, false);
}

DeferredBody* CollisionQueryManager::CreateQueuedBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner)
{
    return MakeDeferredBody(bodies, owner, true);
}

void CollisionQueryManager::MarkDirty(DeferredBody* body)
{
    std::lock_guard<std::recursive_mutex> hold(m_dirtyLock);
    if (body->GetListIndex() != -1)
        return;
    body->SetListIndex(static_cast<int64_t>(m_dirty.size()));
    m_dirty.push_back(body);
}

void CollisionQueryManager::Forget(DeferredBody* body)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_dirtyLock);
        const int64_t index = body->GetListIndex();
        if (index >= 0 && static_cast<size_t>(index) < m_dirty.size() && m_dirty[index] == body) {
            DeferredBody* last = m_dirty.back();
            m_dirty[index] = last;
            last->SetListIndex(index);
            m_dirty.pop_back();
            body->SetListIndex(-1);
        }
    }
    RemoveFromCreationQueue(body);
    RemoveFromActivationList(body);
}

void CollisionQueryManager::RemoveFromCreationQueue(DeferredBody* body)
{
    if ((body->GetFlags() & DeferredBody::kQueued) == 0)
        return;
    std::lock_guard<std::mutex> hold(m_creationLock);
    body->SetFlags(body->GetFlags() & ~DeferredBody::kQueued);
    m_creationQueue.erase(std::remove(m_creationQueue.begin(), m_creationQueue.end(), body), m_creationQueue.end());
}

void CollisionQueryManager::QueueRelease(const ReleaseEntry& entry)
{
    if (entry.ownerToken != nullptr)
        entry.ownerToken->AddRef();
    CollisionBody* object = entry.hierarchy != nullptr ? static_cast<CollisionBody*>(entry.hierarchy) : entry.body;
    object->AddRef();
    // Detached at once: the body leaves the simulation now (and distance activation no longer
    // touches it), the object later.
    object->SetActivationFlags(object->GetActivationFlags() | CollisionBody::kDetachedFromOwner);
    object->SetLayerEnabled(0, false);
    std::lock_guard<std::mutex> hold(m_releaseLock);
    m_releaseQueue.push_back(entry);
}

void CollisionQueryManager::ReleaseHierarchyDeferred(RefCountedObject* ownerToken, AttachedCollisionObject* object,
                                                     int32_t tag)
{
    if (ownerToken == nullptr || object == nullptr)
        return;
    QueueRelease({tag, ownerToken, object, nullptr});
}

void CollisionQueryManager::ReleaseBodyDeferred(RefCountedObject* ownerToken, DeferredBody* object, int32_t tag)
{
    if (ownerToken == nullptr || object == nullptr)
        return;
    QueueRelease({tag, ownerToken, nullptr, object});
}

void CollisionQueryManager::DrainReleaseQueue()
{
    uint32_t taken = 0;
    for (;;) {
        ReleaseEntry entry;
        {
            std::lock_guard<std::mutex> hold(m_releaseLock);
            if (m_releaseQueue.empty())
                return;
            // Past the first thousand, a frame without step budget leaves the rest for later.
            if (m_boundedRelease && ++taken > kReleaseBound && g_gameFrameClock != nullptr &&
                !g_gameFrameClock->HasStepBudget())
                return;
            entry = m_releaseQueue.front();
            m_releaseQueue.pop_front();
        }
        if (entry.body != nullptr)
            entry.body->Release();
        if (entry.hierarchy != nullptr)
            entry.hierarchy->Release();
        if (entry.ownerToken != nullptr)
            entry.ownerToken->Release();
    }
}

uint32_t CollisionQueryManager::GetReleaseQueueLength() const
{
    std::lock_guard<std::mutex> hold(m_releaseLock);
    return static_cast<uint32_t>(m_releaseQueue.size());
}

uint32_t CollisionQueryManager::GetDirtyCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_dirtyLock);
    return static_cast<uint32_t>(m_dirty.size());
}

uint32_t CollisionQueryManager::GetCreationQueueLength() const
{
    std::lock_guard<std::mutex> hold(m_creationLock);
    return static_cast<uint32_t>(m_creationQueue.size());
}
