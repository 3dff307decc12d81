#include <new>

#include "data/tables/DataRow.h"
#include "entity/core/Component.h"
#include "entity/core/ComponentManager.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityListener.h"
#include "entity/core/EntityManager.h"
#include "entity/core/EntityResults.h"
#include "entity/core/StandInComponents.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace {

// Construction-step masks: what a light request (creation flag 1) and a world-1 entity may get.
const ComponentMask kLightSet = ComponentMask::Of(
    {2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 15, 22, 23, 28, 38, 41, 42, 43, 48, 50, 52, 53, 54, 55, 56});
const ComponentMask kWorld1Set = ComponentMask::Of(
    {2, 3, 4, 5, 6, 9, 10, 13, 14, 15, 22, 23, 24, 28, 29, 30, 38, 39, 41, 48, 50, 52, 54, 55, 56});
constexpr ComponentTypeIndex kAttachedObjectType = 7;
constexpr ComponentTypeIndex kCharacterType = 14;
// Byte of a character row (data table 26) that asks for the shared character resources.
constexpr uint32_t kSharedResourcesByte = 193;

// Entity flags copied from creation flags.
struct CopiedFlag {
    uint32_t creation;
    uint32_t entity;
};
constexpr CopiedFlag kCopiedFlags[] = {
    {kCreateCopyFlag0, kEntityFlag0},         {kCreateDeferredTransform, kEntityDeferredTransform},
    {kCreateCopyFlag6, kEntityFlag4},         {kCreateCopyFlag7, kEntityFlag8},
    {kCreateUseOptionVariant, kEntityOptionVariant}, {kCreateCopyFlag27, kEntityFlag400},
};

}  // namespace

EntityId EntityManager::IssueId()
{
    if (m_recycledIds.size() >= kRecycleThreshold) {
        const EntityId oldest = m_recycledIds.front();
        m_recycledIds.pop_front();
        return oldest + kEntityGenerationStep;
    }
    if (m_serial >= kLastEntitySerial) {
        return ReportResult("EntityManager", nullptr, kResultEntityIdsExhausted, kLevelError), kNoEntity;
    }
    return kFirstEntityId + m_serial++;
}

bool EntityManager::BuildRecord(EntityBuilder& builder)
{
    const EntityCreateInfo& request = builder.request;
    builder.id = IssueId();
    if (builder.id == kNoEntity) {
        return false;
    }
    void* block = m_records.Allocate();
    if (block == nullptr) {
        ReportResult("", nullptr, kResultPoolExhausted, kLevelError);
        return false;
    }
    SceneNodePool* pool = SceneNodePool::Get();
    SceneNode* node = pool != nullptr ? pool->CreateNode(0) : nullptr;
    if (node == nullptr) {
        m_records.Free(block);
        return false;
    }
    Entity* entity = ::new (block) Entity(builder.id, request.originId, node);
    builder.entity = entity;
    entity->placedObjectHandle = request.placedObjectHandle;
    entity->layoutId = request.layoutId;
    entity->activationDeferral = request.activationDeferral;
    entity->ownerId = request.ownerId;
    entity->m_worldIndex = request.worldIndex;
    for (const CopiedFlag& copied : kCopiedFlags) {
        if (request.HasFlag(copied.creation)) {
            entity->SetFlags(copied.entity);
        }
    }
    entity->SetWorldPosition(request.position);
    node->SetRotation(request.rotation);
    if (request.GetKind() >= kOriginKindCount || !ResolveOriginRows(request.originId, &builder.rows)) {
        return false;
    }
    entity->SetScale(0, GetOriginRowScale(request.originId) * request.scale);
    return true;
}

bool EntityManager::BuildComponents(EntityBuilder& builder)
{
    Entity* entity = builder.entity;
    const EntityCreateInfo& request = builder.request;
    const uint32_t category = request.GetKind();
    const uint32_t world = request.worldIndex;
    if (world > 3) {
        return false;
    }
    ComponentMask mask;
    for (uint32_t count = 0;;) {
        TellManagers(category, world, [&](ComponentManager& m) { m.DeclareComponentTypes(mask, request, builder.rows); });
        if (mask.Count() <= count) {
            break;
        }
        count = mask.Count();
    }
    if (request.HasFlag(kCreateUseOptionVariant)) {
        mask.IntersectWith(kLightSet);
    }
    if (world == 1) {
        ComponentMask allowed = kWorld1Set;
        if (request.HasFlag(kCreateAllowAttachedObjectInWorld1)) {
            allowed.Set(kAttachedObjectType);
        }
        mask.IntersectWith(allowed);
    }
    for (ComponentTypeIndex index = 1; index <= m_typeCount; ++index) {
        if (!mask.Test(index)) {
            continue;
        }
        Component* component = m_types[index]->CreateComponent(builder.id);
        if (component == nullptr) {
            return false;
        }
        component->SetEntity(entity);
        // Destroyed with the entity from now on, also when a later type fails.
        entity->m_components.Set(index);
    }
    entity->m_components = mask;
    entity->m_character = ComponentAs<CharacterComponent>(entity->GetComponent(kCharacterType));
    return true;
}

bool EntityManager::RunComponentStep(EntityBuilder& builder, bool initialize)
{
    const ComponentBuildContext context{builder.entity, &builder.request, &builder.rows};
    const ComponentMask mask = builder.entity->GetComponentMask();
    for (ComponentTypeIndex index = 1; index <= m_typeCount; ++index) {
        if (!mask.Test(index)) {
            continue;
        }
        Component* component = m_types[index]->FindComponent(builder.id);
        if (component == nullptr) {
            continue;
        }
        const bool answer = initialize ? component->Initialize(context) : component->Prepare(context);
        if (!answer) {
            return false;
        }
    }
    return true;
}

void EntityManager::FinishEntity(EntityBuilder& builder)
{
    Entity* entity = builder.entity;
    const EntityCreateInfo& request = builder.request;
    const uint32_t category = entity->GetCategory(), world = entity->GetWorldIndex();
    m_map.Insert(builder.id, entity);
    if (request.HasFlag(kCreateDeferredTransform)) {
        m_deferredTransforms.push_back(entity);
    }
    TellManagers(category, world, [&](ComponentManager& m) { m.OnEntityCreated(*this, *entity, request, builder.rows); });
    if (request.HasFlag(kCreateSetStateBit0)) {
        entity->SetStateFlag(0, false);
    }
    TellListeners(category, world, [&](EntityListener& l) { l.OnEntityCreated(*entity, request); });
    if (request.callback != nullptr && request.callbackTarget != nullptr) {
        request.callback(request.callbackTarget, request.callbackData, entity, request);
    }
    entity->SetFlags(kEntityReady);
    if (request.HasFlag(kCreateActivate) || entity->HasFlag(kEntityActivationPending)) {
        const bool deferrable = category == 1 || category == 2 || entity->activationDeferral != 0;
        if (m_activationsHeld && deferrable) {
            QueueActivation(builder.id);
        } else {
            entity->Activate();
        }
    }
}

void EntityManager::FailConstruction(EntityBuilder& builder)
{
    const EntityCreateInfo& request = builder.request;
    const uint32_t category = request.GetKind(), world = request.worldIndex;
    // A request outside the kinds and worlds is heard by nobody (the filters refuse it).
    TellManagers(category, world, [&](ComponentManager& m) { m.OnEntityCreationFailed(*this, request); });
    TellListeners(category, world, [&](EntityListener& l) { l.OnEntityCreationFailed(request); });
    if (request.callback != nullptr && request.callbackTarget != nullptr) {
        request.callback(request.callbackTarget, request.callbackData, nullptr, request);
    }
    if (builder.entity != nullptr) {
        DestroyEntityNow(builder.entity);
        builder.entity = nullptr;
    }
    if (builder.id != kNoEntity) {
        m_recycledIds.push_back(builder.id);
    }
}

Entity* EntityManager::ConstructEntity(EntityBuilder& builder)
{
    builder.manager = this;
    bool built = BuildRecord(builder) && BuildComponents(builder);
    if (built) {
        // Initialize runs even after a failed Prepare.
        const bool prepared = RunComponentStep(builder, false);
        const bool initialized = RunComponentStep(builder, true);
        built = prepared && initialized;
    }
    builder.ok = built;
    if (!built) {
        FailConstruction(builder);
        return nullptr;
    }
    ++m_liveEntities[builder.entity->GetWorldIndex()];
    builder.entity->m_counted = true;
    FinishEntity(builder);
    return builder.entity;
}

bool EntityManager::IsCharacterResourceReady(const CharacterResourceKey& key)
{
    if (key.option != 0 && m_cache.IsLoaded(key, false)) {
        return true;
    }
    return m_cache.IsLoaded(CharacterResourceKey{key.originId, key.timelineSetOverride, 0}, false);
}

bool EntityManager::IsCharacterRowResourceReady(const EntityCreateInfo& request) const
{
    if (request.GetKind() != 1) {
        return true;
    }
    const DataRow* row = FindTableRow(26, OriginRowId(request.originId));
    const void* data = row != nullptr ? row->GetData() : nullptr;
    if (data == nullptr || static_cast<const uint8_t*>(data)[kSharedResourcesByte] == 0) {
        return true;
    }
    const CharacterResourceRef* first = m_sharedResources[0];
    const CharacterResourceRef* second = m_sharedResources[1];
    if (first != nullptr && !first->IsEmpty()) {
        return first->IsReady();
    }
    if (second != nullptr && !second->IsEmpty()) {
        return second->IsReady();
    }
    return true;
}
