#pragma once
// EntityManager: the world system that owns every gameplay entity. It issues entity ids, maps
// ids to records, owns the record pool, every component manager (ComponentManagerSet) and the
// shared character resource cache, and turns requests from the rest of the game into entities:
// creation, activation and destruction requests are queued from any thread and carried out on
// the main thread by Update (frame phase 162) within a time budget. World systems and component
// managers hear of each creation, failed creation, activation and destruction through listener
// lists filtered by the entity's category (origin kind) and world.
//
// One instance, made by the world-system builder and reached through g_entityManager until the
// destroy pass. Threads: the queue operations take the creation, destruction or activation lock
// (each queue is changed only under its own lock, the update included, and never while an
// entity is built or destroyed); FindEntity may be called from any thread at any time; all else
// runs on the main thread.
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "entity/core/CharacterResourceCache.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/ComponentMask.h"
#include "entity/core/EntityBlockPool.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityId.h"
#include "entity/core/EntityListener.h"
#include "entity/core/EntityMap.h"
#include "entity/core/EntityTargetSources.h"
#include "entity/core/OriginRows.h"
#include "entity/requests/CharacterPreparationList.h"
#include "entity/requests/ModelSetBuildList.h"
#include "entity/requests/RenderModelRequestList.h"
#include "game/loop/FrameBudget.h"
#include "game/world/WorldObject.h"
#include "host/sync/CriticalSection.h"
#include "world/StageListener.h"

class Component;
class ComponentManagerSet;
class DeltaTimer;
class Entity;

// The cache the entity manager embeds: a set's request is made and filled by the component
// managers that hear the key's origin kind, and its readiness and release go to them too.
class EntityCharacterResourceCache final : public CharacterResourceCache {
public:
    explicit EntityCharacterResourceCache(EntityManager& owner) : m_owner(owner) {}

protected:
    ResourceRequestSet* Create(const CharacterResourceKey& key) override;
    void OnReleased(const CharacterResourceKey& key, ResourceRequestSet* request) override;
    void OnMissing(const CharacterResourceKey&) override {}
    bool IsReady(const CharacterResourceKey& key) override;

private:
    // Calls call(manager, context) for every component-manager listener that hears the key's
    // kind; false as soon as a call answers false.
    template <class Call>
    bool ForEachConcerned(const CharacterResourceKey& key, Call call);

    EntityManager& m_owner;
};

// What the construction of one entity works on.
struct EntityBuilder {
    EntityManager* manager = nullptr;
    EntityCreateInfo request;
    OriginRows rows;
    Entity* entity = nullptr;
    EntityId id = kNoEntity;
    bool ok = true;
};

class EntityManager : public WorldObject<EntityManager>, public StageListener {
public:
    static constexpr uint32_t kRecordCapacity = 20480;
    static constexpr uint32_t kRecycleThreshold = 32;
    static constexpr uint32_t kDeferredTransformReserve = 2560;

    EntityManager();
    // A manager whose record pool holds `recordCapacity` entities (tests).
    explicit EntityManager(uint32_t recordCapacity);
    ~EntityManager() override;

    // World-system interface: Initialize registers the component types, Start loads the row
    // lists, Shutdown tears every entity and manager down.
    bool Initialize() override { return RegisterComponentTypes(); }
    bool Start() override { return LoadTables(); }
    void Shutdown() override;

    // Stage listener: flushes the background request lists.
    void OnStageLeft() override;

    bool RegisterComponentTypes();
    bool LoadTables();

    // Any thread: queues a copy of the request (to the second queue while the creation walk
    // runs) and answers its creation request id.
    uint32_t QueueCreateEntity(const EntityCreateInfo& request);
    // Main thread: builds at once; null when the request's resources are not ready or the
    // construction failed.
    Entity* CreateEntityNow(const EntityCreateInfo& request);
    // Main thread: takes a queued request (first queue) over and builds it from `request` at
    // once; null when it is not queued or not ready (it stays taken out).
    Entity* CreateQueuedEntityNow(uint32_t creationRequestId, const EntityCreateInfo& request);
    bool IsQueuedCreationReady(uint32_t creationRequestId);
    // Any thread: removes a request from the first queue; false when it is not there.
    bool CancelQueuedCreation(uint32_t creationRequestId);
    // Any thread: queues the destruction (id 0 ignored, unknown ids dropped by the update).
    void DestroyEntity(EntityId id);
    // Main thread: destroys at once; the caller recycles the id.
    void DestroyEntityNow(Entity* entity);
    // Any thread.
    Entity* FindEntity(EntityId id) const { return m_map.Find(id); }
    Component* FindComponent(ComponentTypeIndex index, EntityId id) const;
    void SetTimeScaleOfAllEntities(float scale);

    void AddEntityListener(EntityListener* listener);
    void RemoveEntityListener(EntityListener* listener);
    void AddComponentManagerListener(ComponentManager* manager);
    void RemoveComponentManagerListener(ComponentManager* manager);
    void NotifyBeforeActivation(Entity& entity);
    void NotifyAfterActivation(Entity& entity);
    // Any thread: appends to the activation queue.
    void QueueActivation(EntityId id);

    // Frame steps (phases 162, 194 and 334).
    void Update(DeltaTimer& timer);
    void ApplyDeferredTransforms(DeltaTimer& timer);
    void UpdateEntitySectors(DeltaTimer& timer);

    // Construction (main thread).
    Entity* ConstructEntity(EntityBuilder& builder);
    bool IsCharacterResourceReady(const CharacterResourceKey& key);
    bool IsCharacterRowResourceReady(const EntityCreateInfo& request) const;
    // The two shared character references the character-row readiness test looks at (held by
    // the equipment manager); null for none.
    void SetSharedCharacterResources(const CharacterResourceRef* first, const CharacterResourceRef* second);
    bool CollectCachedResources(const CharacterResourceKey& key, std::vector<ResourceRequestSet*>* out);
    void ResolveKeyRows(const CharacterResourceKey& key, CharacterKeyContext* context);
    void CollectCharacterResources(const CharacterResourceKey& key, ResourceRequestSet* request);

    // Shutdown step of the game loop: destroys every entity and resets the id state.
    void DestroyAllEntities();

    CharacterResourceCache& GetCharacterResourceCache() { return m_cache; }
    RenderModelRequestList& GetRenderModelRequests() { return m_renderModels; }
    CharacterPreparationList& GetCharacterPreparations() { return m_preparations; }
    // Starts the background preparation of a queued character creation; false when it could
    // not be started (the creation then goes on without one).
    bool StartCharacterPreparation(uint32_t creationSerial, const CharacterResourceKey& key, const EntityCreateInfo& request);
    // Frame steps of the preparation list (phases 108 and 215).
    void OpenCharacterPreparationList(DeltaTimer& timer);
    void CloseCharacterPreparationList(DeltaTimer& timer);
    ModelSetBuildList& GetModelSetBuilds() { return m_modelSets; }
    // The render-model and model-set lists' parts of the game loop's background-list steps
    // (phases 105, 318 and 362).
    void OpenRequestLists(DeltaTimer& timer);
    void CloseRequestLists(DeltaTimer& timer);
    void FinishRequestLists(DeltaTimer& timer);
    ComponentManagerSet& GetComponentManagers() { return *m_managers; }
    // The manager of a registered type index, or null.
    ComponentManager* GetComponentManager(ComponentTypeIndex index) const;
    uint32_t GetRegisteredTypeCount() const { return m_typeCount; }
    // The budget of the running update, null outside it.
    const FrameBudget* GetCurrentBudget() const { return m_currentBudget; }
    bool AreActivationsHeld() const { return m_activationsHeld; }
    uint64_t GetLiveEntityCount(uint32_t world) const { return world < 4 ? m_liveEntities[world] : 0; }
    uint32_t GetEntityCount() const { return m_map.Size(); }
    uint32_t GetSerialCounter() const { return m_serial; }
    void SetSerialCounter(uint32_t serial) { m_serial = serial; }
    uint32_t GetRecycledIdCount() const { return static_cast<uint32_t>(m_recycledIds.size()); }
    uint32_t GetQueuedCreationCount();
    uint32_t GetQueuedDestructionCount();
    uint32_t GetQueuedActivationCount();
    const std::vector<Entity*>& GetDeferredTransformList() const { return m_deferredTransforms; }
    const int32_t* GetRowList(uint32_t which, uint32_t* count) const;
    bool IsMainThread() const { return std::this_thread::get_id() == m_mainThread; }

private:
    friend class EntityCharacterResourceCache;
    using RequestQueue = std::list<EntityCreateInfo*>;

    uint32_t NextCreationRequestId();
    void PrepareRequestCopy(EntityCreateInfo* request, bool builtAtOnce);
    void FillDefaultPosition(EntityCreateInfo* request) const;
    EntityId IssueId();
    bool BuildRecord(EntityBuilder& builder);
    bool BuildComponents(EntityBuilder& builder);
    bool RunComponentStep(EntityBuilder& builder, bool initialize);
    void FinishEntity(EntityBuilder& builder);
    void FailConstruction(EntityBuilder& builder);
    bool RunDestructions(const FrameBudget& budget);
    void RunCreationWalk(const FrameBudget& budget);
    bool PassesReadiness(const EntityCreateInfo& request);
    bool UsesPreparationRequest(const EntityCreateInfo& request) const;
    // The creation's preparation request still runs or waits for an open phase.
    bool PreparationHoldsCreation(const EntityCreateInfo& request);
    void RemoveQueuedRequest(RequestQueue::iterator it);
    void ReleaseRowLists();
    void RegisterFrameSteps();
    void UnregisterFrameSteps();

    template <class Call>
    void TellManagers(uint32_t category, uint32_t world, Call call);
    template <class Call>
    void TellListeners(uint32_t category, uint32_t world, Call call);

    EntityCharacterResourceCache m_cache{*this};
    CharacterPreparationList m_preparations;
    RenderModelRequestList m_renderModels;
    EntityTargetSources m_targetSources;
    ModelSetBuildList m_modelSets;
    EntityBlockPool m_records;
    uint32_t m_recordCapacity = kRecordCapacity;
    EntityMap m_map;
    std::vector<Entity*> m_deferredTransforms;
    uint32_t m_serial = 0;
    std::deque<EntityId> m_recycledIds;
    uint32_t m_typeCount = 0;
    ComponentManager* m_types[kMaxComponentTypes + 1] = {};
    RequestQueue m_creationA;
    RequestQueue m_creationB;
    // Where the creation walk goes on; moved past a request that is cancelled or taken over.
    RequestQueue::iterator m_walkCursor;
    std::deque<EntityId> m_destructions;
    std::deque<EntityId> m_activations;
    std::vector<EntityListener*> m_entityListeners;
    std::vector<ComponentManager*> m_managerListeners;
    uint32_t m_creationRequestCounter = 0;
    bool m_creating = false;
    bool m_activationsHeld = false;
    host::CriticalSection m_creationLock;
    host::CriticalSection m_destructionLock;
    host::CriticalSection m_activationLock;
    uint64_t m_liveEntities[4] = {};
    std::unique_ptr<ComponentManagerSet> m_managers;
    const FrameBudget* m_currentBudget = nullptr;
    int32_t* m_rowLists[2] = {};
    uint32_t m_rowListCounts[2] = {};
    const CharacterResourceRef* m_sharedResources[2] = {};
    std::thread::id m_mainThread;
    bool m_stageListenerAdded = false;
};

template <class Call>
void EntityManager::TellManagers(uint32_t category, uint32_t world, Call call)
{
    // Listeners may add or remove listeners while they are told: walk by position.
    for (size_t i = 0; i < m_managerListeners.size(); ++i) {
        ComponentManager* manager = m_managerListeners[i];
        if (manager->Hears(category, world)) {
            call(*manager);
        }
    }
}

template <class Call>
void EntityManager::TellListeners(uint32_t category, uint32_t world, Call call)
{
    for (size_t i = 0; i < m_entityListeners.size(); ++i) {
        EntityListener* listener = m_entityListeners[i];
        if (listener->Hears(category, world)) {
            call(*listener);
        }
    }
}

extern EntityManager* g_entityManager;
