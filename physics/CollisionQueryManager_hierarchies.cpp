// The collision query manager's attached hierarchies: the live list, the registration queues and
// the hierarchy queries.
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/OverlapSweepCollector.h"
#include "physics/PhysicsQueryInterface.h"
#include "physics/ShapeDesc.h"

namespace {

// Writes the bodies into a result list's output buffer while it has room.
class ListBodyWriter final : public CollisionBodyWriter {
public:
    explicit ListBodyWriter(CollisionResultList* list)
        : m_out(static_cast<CollisionBody**>(list->OutputBuffer())), m_capacity(list->Capacity())
    {
    }
    void Write(CollisionBody* body) override
    {
        if (count < m_capacity)
            m_out[count++] = body;
    }
    int32_t count = 0;

private:
    CollisionBody** m_out;
    int32_t m_capacity;
};

}  // namespace

void CollisionQueryManager::ListHierarchy(AttachedCollisionObject* object)
{
    std::lock_guard<std::recursive_mutex> hold(m_hierarchyLock);
    if (object->GetListIndex() != -1)
        return;
    object->SetListIndex(static_cast<int64_t>(m_hierarchies.size()));
    m_hierarchies.push_back(object);
}

void CollisionQueryManager::UnlistHierarchy(AttachedCollisionObject* object)
{
    std::lock_guard<std::recursive_mutex> hold(m_hierarchyLock);
    const int64_t index = object->GetListIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_hierarchies.size() || m_hierarchies[index] != object)
        return;
    AttachedCollisionObject* last = m_hierarchies.back();
    m_hierarchies[index] = last;
    last->SetListIndex(index);
    m_hierarchies.pop_back();
    object->SetListIndex(-1);
}

uint32_t CollisionQueryManager::GetHierarchyCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_hierarchyLock);
    return static_cast<uint32_t>(m_hierarchies.size());
}

void CollisionQueryManager::QueueForRegistration(AttachedCollisionObject* object, uint32_t list)
{
    if (object == nullptr || list > 1)
        return;
    object->AddRef();
    std::lock_guard<std::recursive_mutex> hold(m_hierarchyLock);
    m_registrationLists[list].push_back(object);
}

void CollisionQueryManager::RegisterQueuedHierarchies()
{
    for (std::vector<AttachedCollisionObject*>& queued : m_registrationLists) {
        std::vector<AttachedCollisionObject*> taken;
        {
            std::lock_guard<std::recursive_mutex> hold(m_hierarchyLock);
            taken.swap(queued);
        }
        for (AttachedCollisionObject* object : taken)
            ListHierarchy(object);
        // An object whose last reference was the queue's leaves the list again as it goes.
        for (AttachedCollisionObject* object : taken)
            object->Release();
    }
}

void CollisionQueryManager::SyncHierarchies(const DeltaTimer& timer)
{
    if (m_runner.query != nullptr)
        m_runner.query->SyncWorlds();
    {
        std::lock_guard<std::recursive_mutex> hold(m_hierarchyLock);
        size_t i = 0;
        while (i < m_hierarchies.size()) {
            AttachedCollisionObject* object = m_hierarchies[i];
            object->Sync(m_runner, timer);
            if (object->Owner().updateEachFrame != 0 && (object->GetFlags() & AttachedCollisionObject::kBodyExists) != 0) {
                UnlistHierarchy(object);  // the moved object is looked at next
                continue;
            }
            ++i;
        }
    }
    if (m_runner.query != nullptr)
        m_runner.query->UpdateBroadPhase1();
}

int32_t CollisionQueryManager::CollectOverlaps(AttachedCollisionObject* object, LayerMask mask, CollisionResultList* list)
{
    if (object == nullptr || list == nullptr)
        return 0;
    ListBodyWriter writer(list);
    object->CollectOverlaps(mask, list, &writer);
    return writer.count;
}

int32_t CollisionQueryManager::OverlapAndSweep(AttachedCollisionObject* object, LayerMask mask,
                                               OverlapSweepCollector* collector)
{
    if (object == nullptr || collector == nullptr || (object->GetActivationFlags() & CollisionBody::kInSimulation) == 0 ||
        !object->Exists())
        return 0;
    const int32_t kind = static_cast<int32_t>(object->GetShape().kind);
    if (kind != static_cast<int32_t>(ShapeDescKind::Sphere) && kind != 10)
        return 0;
    collector->SetOverlapCount(CollectOverlaps(object, mask, &collector->OverlapPart()));
    // The sweep casts write their bodies into the part's output buffer themselves; a second
    // list carries the casts' raw records.
    ListBodyWriter sweeps(&collector->SweepPart());
    CollisionResults<CollisionBody*, OverlapSweepCollector::kCapacity> scratch;
    object->SweepBodies(*this, mask, &scratch, &sweeps);
    collector->SetSweepCount(sweeps.count);
    collector->Finish();
    return collector->Total();
}
