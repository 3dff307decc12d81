#include "entity/core/EntityManager.h"

#include <algorithm>
#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityListener.h"
#include "entity/core/EntityPreparationStep.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"
#include "world/MapManager.h"

EntityManager* g_entityManager = nullptr;

namespace {

constexpr uint32_t kRowListTables[2] = {574, 838};

}  // namespace

EntityManager::EntityManager() : EntityManager(kRecordCapacity) {}

EntityManager::EntityManager(uint32_t recordCapacity)
    : m_recordCapacity(recordCapacity),
      m_map(recordCapacity),
      m_managers(std::make_unique<ComponentManagerSet>()),
      m_mainThread(std::this_thread::get_id())
{
    m_deferredTransforms.reserve(kDeferredTransformReserve);
    m_walkCursor = m_creationA.end();
    g_characterPreparationList = &m_preparations;
    g_renderModelRequestList = &m_renderModels;
    g_modelSetBuildList = &m_modelSets;
}

EntityManager::~EntityManager()
{
    UnregisterFrameSteps();
    EntityTargetSources::Remove(&m_targetSources);
    if (m_stageListenerAdded && g_mapManager != nullptr) {
        g_mapManager->RemoveListener(this);
    }
    for (EntityCreateInfo* request : m_creationA) {
        delete request;
    }
    for (EntityCreateInfo* request : m_creationB) {
        delete request;
    }
    ReleaseRowLists();
    if (g_characterPreparationList == &m_preparations) {
        g_characterPreparationList = nullptr;
    }
    if (g_renderModelRequestList == &m_renderModels) {
        g_renderModelRequestList = nullptr;
    }
    if (g_modelSetBuildList == &m_modelSets) {
        g_modelSetBuildList = nullptr;
    }
    if (g_entityManager == this) {
        g_entityManager = nullptr;
    }
}

bool EntityManager::RegisterComponentTypes()
{
    if (g_mapManager != nullptr && !m_stageListenerAdded) {
        g_mapManager->AddListener(this);
        m_stageListenerAdded = true;
    }
    if (!m_records.Initialize(sizeof(Entity), m_recordCapacity)) {
        return false;
    }
    m_typeCount = 0;
    for (uint32_t row = 0; row < kRegisteredComponentTypes; ++row) {
        const ComponentTypeIndex index = m_typeCount + 1;
        m_managers->AssignTypeIndex(row, index);
        if (m_typeCount < kMaxComponentTypes) {
            m_types[index] = m_managers->Manager(row);
            ++m_typeCount;
        }
    }
    for (ComponentTypeIndex index = 1; index <= m_typeCount; ++index) {
        if (!m_types[index]->Initialize()) {
            return false;
        }
        AddComponentManagerListener(m_types[index]);
    }
    RegisterFrameSteps();
    EntityTargetSources::Install(&m_targetSources);
    return true;
}

void EntityManager::RegisterFrameSteps()
{
    FrameDelegate delegate;
    delegate.BindMember<EntityManager, &EntityManager::Update>(this);
    RegisterFrameStep(FrameStep::kEntityManagerUpdate, delegate);
    delegate.BindMember<EntityManager, &EntityManager::ApplyDeferredTransforms>(this);
    RegisterFrameStep(FrameStep::kEntityManagerStep1, delegate);
    delegate.BindMember<EntityManager, &EntityManager::UpdateEntitySectors>(this);
    RegisterFrameStep(FrameStep::kEntityManagerStep2, delegate);
    delegate.BindMember<EntityManager, &EntityManager::OpenCharacterPreparationList>(this);
    RegisterFrameStep(FrameStep::kOpenCharacterPreparationList, delegate);
    delegate.BindMember<EntityManager, &EntityManager::CloseCharacterPreparationList>(this);
    RegisterFrameStep(FrameStep::kCloseCharacterPreparationList, delegate);
}

void EntityManager::UnregisterFrameSteps()
{
    for (FrameStep step : {FrameStep::kEntityManagerUpdate, FrameStep::kEntityManagerStep1, FrameStep::kEntityManagerStep2,
                           FrameStep::kOpenCharacterPreparationList,
                           FrameStep::kCloseCharacterPreparationList}) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(step);
        }
    }
}

ComponentManager* EntityManager::GetComponentManager(ComponentTypeIndex index) const
{
    return index >= 1 && index <= m_typeCount ? m_types[index] : nullptr;
}

Component* EntityManager::FindComponent(ComponentTypeIndex index, EntityId id) const
{
    ComponentManager* manager = GetComponentManager(index);
    return manager != nullptr ? manager->FindComponent(id) : nullptr;
}

bool EntityManager::LoadTables()
{
    ReleaseRowLists();
    DataTableManager* tables = DataTableManager::Get();
    for (uint32_t which = 0; which < 2; ++which) {
        const DataTable* table = tables != nullptr ? tables->FindTable(kRowListTables[which]) : nullptr;
        if (table == nullptr || !table->IsUsable()) {
            continue;
        }
        const uint64_t rows = table->RowCount();
        if (rows == 0) {
            continue;
        }
        m_rowLists[which] = new int32_t[rows]();
        uint32_t found = 0;
        // Position 0 is not part of the list.
        for (uint64_t position = 1; position < rows; ++position) {
            const DataRow* row = table->GetRowAt(position);
            uint32_t key = 0;
            if (row != nullptr && row->GetKey(&key)) {
                m_rowLists[which][position - 1] = static_cast<int32_t>(key);
            }
            ++found;
        }
        m_rowListCounts[which] = found;
    }
    return true;
}

const int32_t* EntityManager::GetRowList(uint32_t which, uint32_t* count) const
{
    if (which >= 2) {
        *count = 0;
        return nullptr;
    }
    *count = m_rowListCounts[which];
    return m_rowLists[which];
}

void EntityManager::ReleaseRowLists()
{
    for (uint32_t which = 0; which < 2; ++which) {
        delete[] m_rowLists[which];
        m_rowLists[which] = nullptr;
        m_rowListCounts[which] = 0;
    }
}

void EntityManager::AddEntityListener(EntityListener* listener)
{
    if (listener != nullptr) {
        m_entityListeners.push_back(listener);
    }
}

void EntityManager::RemoveEntityListener(EntityListener* listener)
{
    m_entityListeners.erase(std::remove(m_entityListeners.begin(), m_entityListeners.end(), listener),
                            m_entityListeners.end());
}

void EntityManager::AddComponentManagerListener(ComponentManager* manager)
{
    if (manager != nullptr) {
        m_managerListeners.push_back(manager);
    }
}

void EntityManager::RemoveComponentManagerListener(ComponentManager* manager)
{
    m_managerListeners.erase(std::remove(m_managerListeners.begin(), m_managerListeners.end(), manager),
                             m_managerListeners.end());
}

void EntityManager::NotifyBeforeActivation(Entity& entity)
{
    const uint32_t category = entity.GetCategory(), world = entity.GetWorldIndex();
    TellManagers(category, world, [&](ComponentManager& m) { m.OnBeforeActivation(*this, entity); });
    TellListeners(category, world, [&](EntityListener& l) { l.OnBeforeActivation(entity); });
}

void EntityManager::NotifyAfterActivation(Entity& entity)
{
    const uint32_t category = entity.GetCategory(), world = entity.GetWorldIndex();
    TellManagers(category, world, [&](ComponentManager& m) { m.OnAfterActivation(*this, entity); });
    TellListeners(category, world, [&](EntityListener& l) { l.OnAfterActivation(entity); });
}

void EntityManager::QueueActivation(EntityId id)
{
    host::CriticalSectionScope scope(m_activationLock);
    m_activations.push_back(id);
}

uint32_t EntityManager::NextCreationRequestId()
{
    host::CriticalSectionScope scope(m_creationLock);
    if (++m_creationRequestCounter == 0) {
        m_creationRequestCounter = 1;
    }
    return m_creationRequestCounter;
}

void EntityManager::FillDefaultPosition(EntityCreateInfo* request) const
{
    // The sector grid's focus of the request's world goes here once the grid keeps its focus;
    // until then a request without a sector node stands at its offset in world space.
    (void)request;
}

void EntityManager::PrepareRequestCopy(EntityCreateInfo* request, bool builtAtOnce)
{
    for (EntityPreparationStep* step : {request->firstStep, request->secondStep}) {
        if (step != nullptr) {
            step->started = 0;
            step->failed = 0;
        }
    }
    if (builtAtOnce) {
        request->creationFlags |= kCreateBuiltAtOnce;
    }
    if (request->position.sector == nullptr && (builtAtOnce || !request->HasFlag(kCreatePrepareOnly))) {
        FillDefaultPosition(request);
    }
}

uint32_t EntityManager::QueueCreateEntity(const EntityCreateInfo& request)
{
    auto* copy = new EntityCreateInfo(request);
    host::CriticalSectionScope scope(m_creationLock);
    copy->creationRequestId = NextCreationRequestId();
    PrepareRequestCopy(copy, false);
    (m_creating ? m_creationB : m_creationA).push_back(copy);
    return copy->creationRequestId;
}

Entity* EntityManager::CreateEntityNow(const EntityCreateInfo& request)
{
    EntityBuilder builder;
    builder.manager = this;
    builder.request = request;
    builder.request.creationRequestId = NextCreationRequestId();
    PrepareRequestCopy(&builder.request, true);
    if (builder.request.GetKind() != 0 && !PassesReadiness(builder.request)) {
        return nullptr;
    }
    return ConstructEntity(builder);
}

void EntityManager::RemoveQueuedRequest(RequestQueue::iterator it)
{
    // The caller holds the creation lock. The walk goes on with the request that followed.
    if (m_creating && it == m_walkCursor) {
        ++m_walkCursor;
    }
    delete *it;
    m_creationA.erase(it);
}

bool EntityManager::CancelQueuedCreation(uint32_t creationRequestId)
{
    host::CriticalSectionScope scope(m_creationLock);
    for (auto it = m_creationA.begin(); it != m_creationA.end(); ++it) {
        if ((*it)->creationRequestId == creationRequestId) {
            m_preparations.CancelSerial(creationRequestId);
            m_renderModels.CancelSerial(creationRequestId);
            m_modelSets.CancelSerial(creationRequestId);
            RemoveQueuedRequest(it);
            return true;
        }
    }
    return false;
}

bool EntityManager::UsesPreparationRequest(const EntityCreateInfo& request) const
{
    const uint32_t kind = request.GetKind();
    return request.HasFlag(kCreateUsePreparationRequest) && (kind == 1 || kind == 2);
}

bool EntityManager::PassesReadiness(const EntityCreateInfo& request)
{
    const CharacterResourceKey key{request.originId, request.resourceVariant,
                                   static_cast<uint8_t>(request.HasFlag(kCreateUseOptionVariant) ? 1 : 0)};
    return IsCharacterResourceReady(key) && IsCharacterRowResourceReady(request);
}

namespace {

bool StepPending(EntityPreparationStep* step, void* requestList, const EntityCreateInfo& request)
{
    return step != nullptr && step->started != 0 && step->failed == 0 && step->IsPending(requestList, request);
}

}  // namespace

bool EntityManager::IsQueuedCreationReady(uint32_t creationRequestId)
{
    host::CriticalSectionScope scope(m_creationLock);
    for (EntityCreateInfo* request : m_creationA) {
        if (request->creationRequestId == creationRequestId) {
            if (PreparationHoldsCreation(*request)) {
                return false;
            }
            return !StepPending(request->firstStep, &m_renderModels, *request) &&
                   !StepPending(request->secondStep, &m_modelSets, *request);
        }
    }
    return true;
}

Entity* EntityManager::CreateQueuedEntityNow(uint32_t creationRequestId, const EntityCreateInfo& request)
{
    EntityBuilder builder;
    builder.manager = this;
    builder.request = request;
    {
        host::CriticalSectionScope scope(m_creationLock);
        auto it = std::find_if(m_creationA.begin(), m_creationA.end(),
                               [&](const EntityCreateInfo* queued) { return queued->creationRequestId == creationRequestId; });
        if (it == m_creationA.end()) {
            return nullptr;
        }
        RemoveQueuedRequest(it);
    }
    builder.request.creationRequestId = creationRequestId;
    builder.request.creationFlags |= kCreateBuiltAtOnce;
    if (builder.request.position.sector == nullptr) {
        FillDefaultPosition(&builder.request);
    }
    if (builder.request.GetKind() != 0 && !PassesReadiness(builder.request)) {
        return nullptr;
    }
    if (StepPending(builder.request.firstStep, &m_renderModels, builder.request) ||
        StepPending(builder.request.secondStep, &m_modelSets, builder.request)) {
        return nullptr;
    }
    return ConstructEntity(builder);
}

void EntityManager::DestroyEntity(EntityId id)
{
    if (id == kNoEntity) {
        return;
    }
    host::CriticalSectionScope destruction(m_destructionLock);
    if (Entity* entity = m_map.Find(id)) {
        entity->SetFlags(kEntityDestructionRequested);
        if (g_mapManager == nullptr || !g_mapManager->IsMapLoadInProgress()) {
            entity->SetStateFlag(9, false);
        }
    }
    {
        host::CriticalSectionScope activation(m_activationLock);
        auto it = std::find(m_activations.begin(), m_activations.end(), id);
        if (it != m_activations.end()) {
            m_activations.erase(it);
        }
    }
    m_destructions.push_back(id);
}

void EntityManager::DestroyEntityNow(Entity* entity)
{
    if (entity == nullptr) {
        return;
    }
    const uint32_t category = entity->GetCategory(), world = entity->GetWorldIndex();
    const EntityId id = entity->GetId();
    TellListeners(category, world, [&](EntityListener& l) { l.OnBeforeDestruction(*entity); });
    TellManagers(category, world, [&](ComponentManager& m) { m.OnBeforeDestruction(*this, *entity); });
    if (entity->HasFlag(kEntityDeferredTransform)) {
        m_deferredTransforms.erase(std::remove(m_deferredTransforms.begin(), m_deferredTransforms.end(), entity),
                                   m_deferredTransforms.end());
    }
    if (m_map.Find(id) == entity) {
        m_map.Erase(id);
    }
    const ComponentMask mask = entity->GetComponentMask();
    for (ComponentTypeIndex index = m_typeCount; index >= 1; --index) {
        if (mask.Test(index)) {
            if (Component* component = m_types[index]->FindComponent(id)) {
                component->Shutdown(entity);
            }
        }
    }
    TellListeners(category, world, [&](EntityListener& l) { l.OnAfterDestruction(*entity); });
    TellManagers(category, world, [&](ComponentManager& m) { m.OnAfterDestruction(*this, *entity); });
    for (ComponentTypeIndex index = 1; index <= m_typeCount; ++index) {
        if (mask.Test(index)) {
            m_types[index]->DestroyComponent(id);
        }
    }
    const bool counted = entity->m_counted;
    entity->~Entity();
    m_records.Free(entity);
    // A partial entity of a failed construction was never counted.
    if (counted && world < 4 && m_liveEntities[world] > 0) {
        --m_liveEntities[world];
    }
}

void EntityManager::SetTimeScaleOfAllEntities(float scale)
{
    m_map.ForEach([scale](EntityId, Entity* entity) { entity->timeScale[1] = scale; });
}

void EntityManager::SetSharedCharacterResources(const CharacterResourceRef* first, const CharacterResourceRef* second)
{
    m_sharedResources[0] = first;
    m_sharedResources[1] = second;
}

uint32_t EntityManager::GetQueuedCreationCount()
{
    host::CriticalSectionScope scope(m_creationLock);
    return static_cast<uint32_t>(m_creationA.size() + m_creationB.size());
}

uint32_t EntityManager::GetQueuedDestructionCount()
{
    host::CriticalSectionScope scope(m_destructionLock);
    return static_cast<uint32_t>(m_destructions.size());
}

uint32_t EntityManager::GetQueuedActivationCount()
{
    host::CriticalSectionScope scope(m_activationLock);
    return static_cast<uint32_t>(m_activations.size());
}

void EntityManager::OnStageLeft()
{
    m_preparations.Clear(false);
    m_modelSets.Clear(false);
    m_renderModels.Clear(false);
}

void EntityManager::OpenRequestLists(DeltaTimer&)
{
    m_renderModels.Open();
    m_modelSets.Open();
}

void EntityManager::CloseRequestLists(DeltaTimer&)
{
    m_renderModels.Close();
    m_modelSets.Close();
}

void EntityManager::FinishRequestLists(DeltaTimer&)
{
    m_renderModels.Settle();
    m_modelSets.Settle();
}

void EntityManager::DestroyAllEntities()
{
    // Destroying one entity may destroy others (listeners, child entities): destroy only those
    // still present, until none is left.
    std::vector<EntityId> ids;
    while (m_map.Size() != 0) {
        ids.clear();
        m_map.ForEach([&ids](EntityId id, Entity*) { ids.push_back(id); });
        for (EntityId id : ids) {
            if (Entity* entity = m_map.Find(id)) {
                DestroyEntityNow(entity);
            }
        }
    }
    m_deferredTransforms.clear();
    m_serial = 0;
    m_recycledIds.clear();
    {
        host::CriticalSectionScope scope(m_destructionLock);
        m_destructions.clear();
    }
    // The skeleton bindings the destroyed entities queued would otherwise wait for a frame that
    // no longer comes: the skeleton manager's late step destroys them now.
    if (const FrameDelegate* destroyQueued = FindFrameStep(FrameStep::kComponentType5ManagerStep4)) {
        DeltaTimer timer;
        destroyQueued->Invoke(timer);
    }
}

void EntityManager::Shutdown()
{
    EntityTargetSources::Remove(&m_targetSources);
    {
        host::CriticalSectionScope scope(m_creationLock);
        for (EntityCreateInfo* request : m_creationA) {
            delete request;
        }
        m_creationA.clear();
        m_walkCursor = m_creationA.end();
    }
    {
        host::CriticalSectionScope scope(m_destructionLock);
        m_destructions.clear();
    }
    DestroyAllEntities();
    m_preparations.Clear(true);
    m_modelSets.Clear(true);
    m_renderModels.Clear(true);
    m_map.Clear();
    m_records.Terminate();
    m_cache.ReleaseAll();
    for (ComponentTypeIndex index = 1; index <= m_typeCount; ++index) {
        RemoveComponentManagerListener(m_types[index]);
        m_types[index]->Release();
    }
    if (m_stageListenerAdded && g_mapManager != nullptr) {
        g_mapManager->RemoveListener(this);
    }
    m_stageListenerAdded = false;
}
