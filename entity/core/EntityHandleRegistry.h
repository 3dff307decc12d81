#pragma once
// EntityHandleRegistry: hands out every EntityHandle of the game, one handle per entity id, from a
// pool of 1024. It hears of destructions as an entity listener (the handle's gone bit is set
// while the entity is destroyed, so handles answer null at once) and resets the handles of
// destroyed entities once per frame in MergePending (frame phase 163, right after the entity
// manager's update); a later AcquireHandle for that id makes a fresh handle.
//
// One instance, created by the world-system builder and reached through g_entityHandleRegistry
// from then until the builder's destroy pass. Threads: AcquireHandle from any thread; the handle
// map is read without a lock and changed only on the main thread by MergePending and Release,
// which no other thread overlaps with an acquire; the pending list is guarded by the registry
// lock; everything else runs on the main thread.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "entity/core/EntityHandleRef.h"
#include "entity/core/EntityIdHash.h"
#include "entity/core/EntityListener.h"
#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"
#include "world/StageListener.h"

class DeltaTimer;
class EntityBlockPool;

class EntityHandleRegistry : public WorldObject<EntityHandleRegistry>,
                             public EntityListener,
                             public StageListener {
public:
    static constexpr uint32_t kHandleCapacity = 1024;

    EntityHandleRegistry();
    ~EntityHandleRegistry() override;

    // World-system interface: Initialize makes the pool and registers the listeners and the merge
    // step; Shutdown unregisters them; PostShutdown empties the registry (Release).
    bool Initialize() override;
    void Shutdown() override;
    void PostShutdown() override { Release(); }

    // The handle of `id` (empty for id 0, for an entity already being destroyed, and when all
    // 1024 handles are taken: 0x96020000 at level error).
    EntityHandleRef AcquireHandle(EntityId id);
    void AcquireHandle(EntityHandleRef* out, EntityId id) { *out = AcquireHandle(id); }

    // Frame phase 163: moves new handles into the map and resets the handles of destroyed ids.
    void MergePending();
    void MergePendingStep(DeltaTimer&) { MergePending(); }
    // Empties the pending list, the destroyed-id list and the map (releasing their references).
    void Release() { EmptyLists(false); }
    // The game loop's shutdown step: as Release, and every handle of the map is reset first (id
    // 0, caches cleared), so that handles held elsewhere name nothing from then on.
    void ResetAllHandles() { EmptyLists(true); }

    // Entity listener: the id is remembered before the components shut down; the handle is
    // marked gone after they did (before they are destroyed).
    void OnBeforeDestruction(Entity& entity) override;
    void OnAfterDestruction(Entity& entity) override;
    // Stage listener slot 15: every handle in the map is reset at the next merge.
    void OnMapLoadStep15() override { ForgetAllEntities(); }
    void ForgetAllEntities();

    uint32_t GetMappedHandleCount() const { return static_cast<uint32_t>(m_map.size()); }
    uint32_t GetLiveHandleCount() const;

    // Returns a handle's block to the pool of the registry alive (handles only).
    static void FreeHandleBlock(EntityHandle* handle);

private:
    EntityHandle* FindMapped(EntityId id) const;
    EntityHandle* FindPending(EntityId id) const;
    void EmptyLists(bool resetMapped);

    std::unique_ptr<EntityBlockPool> m_pool;
    std::unordered_map<EntityId, EntityHandle*, EntityIdHash> m_map;
    mutable host::CriticalSection m_lock;
    std::vector<EntityHandle*> m_pending;
    std::vector<EntityId> m_destroyed;
    bool m_listening = false;
};

extern EntityHandleRegistry* g_entityHandleRegistry;
