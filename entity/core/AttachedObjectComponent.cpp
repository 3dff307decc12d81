#include "entity/core/AttachedObjectComponent.h"

#include "data/resource/Resource.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/AttachedObjectComponentManager.h"
#include "entity/core/AttachedObjectLinks.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/OriginRows.h"
#include "game/loop/FatalError.h"
#include "gameplay/PlayerController.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CastRequest.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "physics/CompoundShapeEntry.h"
#include "physics/DeferredBody.h"
#include "platform/scene/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

AttachedObjectLinks* g_attachedObjectLinks = nullptr;

namespace {

constexpr float kTransformEpsilon = 1.1920929e-7f;
constexpr float kMassEpsilon = 1.1754944e-38f;
constexpr int32_t kQueryKind = 9;
constexpr int32_t kWorldQueryKind = 31;
constexpr int32_t kMultiQueryKind = 2;
constexpr int32_t kProxyKind = 0;
constexpr uint32_t kKindTable = 271;
constexpr uint32_t kNameFilterTable = 1214;
constexpr uint32_t kRemovalReason = 3;
// The character row's class (column 15, a row of data table 224) and the class's proxy flag.
constexpr uint32_t kCharacterTable = 26;
constexpr uint32_t kCharacterClassColumn = 15;
constexpr uint32_t kCharacterClassTable = 224;
constexpr uint32_t kClassProxyFlagByte = 16;
// Query flags of a multi-part query: set on request, otherwise only 9.
constexpr uint32_t kMultiQueryFlags = 0x19;
constexpr uint32_t kPlainQueryFlags = 0x9;

bool NearlyZero(const Vector3& v)
{
    return std::fabs(v.x) <= kTransformEpsilon && std::fabs(v.y) <= kTransformEpsilon &&
           std::fabs(v.z) <= kTransformEpsilon;
}

// offset as a row vector times the basis of `m`, scaled.
Vector3 TurnByBasis(const Vector3& v, const Matrix44& m, float scale)
{
    return Vector3{scale * (v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0]),
                   scale * (v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1]),
                   scale * (v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2])};
}

bool SameEntryName(const char* a, const char* b)
{
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// The owner record of an object the component makes: {entity id, placed-object layout id, 0, kind}.
CollisionBodyOwner OwnerRecord(const Entity* entity, int32_t kind)
{
    CollisionBodyOwner owner;
    owner.entityId = entity != nullptr ? entity->GetId() : 0;
    owner.words[0] = entity != nullptr ? entity->layoutId : 0;
    owner.linkKind = kind;
    return owner;
}

bool IsObjectRowEntity(const Entity* entity)
{
    return entity != nullptr && OriginKind(entity->GetOriginId()) == 2;
}

// Whether the object can be released now: pooled objects live in the collision query manager's
// pools, which are gone (and their blocks with them) once the manager is.
bool Releasable(const CollisionBody* body)
{
    return body != nullptr && (!body->HasHomePool() || g_collisionQueryManager != nullptr);
}

template <class T>
void ReleaseAll(std::vector<T*>& objects)
{
    for (T* object : objects) {
        if (Releasable(object))
            object->Release();
    }
    objects.clear();
}

// Drops every listing of `object`, each with its reference.
template <class T>
void ReleaseEvery(std::vector<T*>& objects, T* object)
{
    for (auto it = objects.begin(); it != objects.end();) {
        if (*it == object) {
            it = objects.erase(it);
            object->Release();
        } else {
            ++it;
        }
    }
}

// The body interface holder lives in the manager's pool as well.
void ReleaseGroup(BodyInterfaceHolder*& group)
{
    if (group != nullptr && g_collisionQueryManager != nullptr)
        group->Release();
    group = nullptr;
}

}  // namespace

AttachedObjectComponent::~AttachedObjectComponent()
{
    SetProxy(nullptr);
    ReleaseAll(m_queries);
    ReleaseAll(m_volumes);
    for (uint64_t i = m_shapeResourceCount; i-- > 0;)
        m_shapeResources[i]->Release();
    ReleaseGroup(m_group);
}

// ---- Lifecycle ----

bool AttachedObjectComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity;
    BodyInterfaceHolder* group = g_collisionQueryManager != nullptr ? g_collisionQueryManager->CreateBodyInterface() : nullptr;
    ReleaseGroup(m_group);
    m_group = group;
    if (entity != nullptr && g_attachedObjectLinks != nullptr)
        m_bodyListening = g_attachedObjectLinks->AddBodyListener(*entity, this);
    if (entity != nullptr) {
        m_locators = entity->Get<LocatorComponent>();
        if (g_attachedObjectLinks != nullptr)
            m_boneSource = g_attachedObjectLinks->GetBoneSource(*entity);
    }
    if (context.rows == nullptr)
        return true;

    // The variant row and name filters; later rows override earlier ones.
    if (const DataRow* character = context.rows->Get(kRowTable26)) {
        if (RowWord(character, 3) != 0)
            m_variantRow = FindTableRowByPair(kCharacterVariantTable, RowWord(character, 3), RowWord(character, 4));
        const uint32_t filterId = RowWord(character, 74);
        const DataTable* filters = filterId != 0 ? FindUsableTable(kNameFilterTable) : nullptr;
        const DataRow* filter = filters != nullptr ? FindTableRow(kNameFilterTable, filterId) : nullptr;
        if (filter != nullptr) {
            const DataRowList excluded = filter->GetList(8, 4, *filters);
            for (uint32_t i = 0; i < excluded.count; ++i)
                AddExcludedName(excluded.TextAt(i, *filters));
            const DataRowList required = filter->GetList(16, 4, *filters);
            for (uint32_t i = 0; i < required.count; ++i)
                AddRequiredName(required.TextAt(i, *filters));
            if (RowByte(filter, 24) != 0)
                m_flags |= kFlagSkipFilteredKinds;
        }
    }
    if (const DataRow* object = context.rows->Get(kRowTable37); object != nullptr && RowWord(object, 2) != 0)
        m_variantRow = FindTableRowByPair(kCharacterVariantTable, RowWord(object, 2), RowWord(object, 3));
    if (const DataRow* category = context.rows->Get(kRowTable28); category != nullptr && RowWord(category, 1) != 0)
        m_variantRow = FindTableRowByPair(kCharacterVariantTable, RowWord(category, 1), RowWord(category, 2));
    return true;
}

void AttachedObjectComponent::Shutdown(Entity* entity)
{
    if (g_attachedObjectComponentManager != nullptr)
        g_attachedObjectComponentManager->Track(this, false);
    if (m_parent != nullptr)
        m_parent->RemoveChild(this);
    while (!m_children.empty())
        RemoveChild(m_children.front());
    m_blended.clear();
    m_boneAttachments.clear();
    if (g_collisionQueryManager != nullptr) {
        for (DeferredBody* query : m_queries)
            g_collisionQueryManager->ReleaseBodyDeferred(m_group, query, kRemovalReason);
        for (AttachedCollisionObject* volume : m_volumes)
            g_collisionQueryManager->ReleaseHierarchyDeferred(m_group, volume, kRemovalReason);
    }
    m_named.clear();
    SetProxy(nullptr);
    ReleaseAll(m_queries);
    ReleaseAll(m_volumes);
    for (uint64_t i = m_shapeResourceCount; i-- > 0;) {
        m_shapeResources[i]->Release();
        m_shapeResources[i] = nullptr;
    }
    m_shapeResourceCount = 0;
    ReleaseGroup(m_group);
    Entity* owner = entity != nullptr ? entity : GetEntity();
    if (m_bodyListening && owner != nullptr && g_attachedObjectLinks != nullptr)
        g_attachedObjectLinks->RemoveBodyListener(*owner, this);
    m_bodyListening = false;
}

void AttachedObjectComponent::OnEntityStateBit(const EntityStateChange& change)
{
    uint32_t layer;
    switch (change.bit) {
    case 0: layer = 1; break;
    case 3: layer = 11; break;
    case 9: layer = 14; break;
    case 10: layer = 17; break;
    default: return;
    }
    SetLayerEnabled(layer, change.enable != 0);
}

void AttachedObjectComponent::OnScaleChanged(int32_t mode, float scale)
{
    if (mode == 2)
        return;
    if (m_proxy != nullptr)
        m_proxy->SetScale(scale);
    for (DeferredBody* query : m_queries)
        query->SetScale(scale);
    for (AttachedCollisionObject* volume : m_volumes)
        volume->SetScale(scale);
}

// ---- Entity transforms ----

void AttachedObjectComponent::ReadEntityFrame(WorldPosition* position, Matrix44* rotation, float* scale) const
{
    const Entity* entity = GetEntity();
    const SceneNode* node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    *position = WorldPosition{};
    if (entity != nullptr && node != nullptr)
        entity->GetWorldPosition(position);
    const float none[3] = {0.0f, 0.0f, 0.0f};
    Matrix44::FromEulerAngles(rotation, node != nullptr ? node->GetRotation() : none);
    *scale = node != nullptr ? node->GetScale() : 1.0f;
}

void AttachedObjectComponent::EntityTransform(WorldPosition* outPosition, Vector3* outRotation) const
{
    const Entity* entity = GetEntity();
    const SceneNode* node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    *outPosition = WorldPosition{};
    if (entity != nullptr && node != nullptr)
        entity->GetWorldPosition(outPosition);
    *outRotation = node != nullptr ? Vector3{node->GetRotation()[0], node->GetRotation()[1], node->GetRotation()[2]}
                                   : Vector3{};
}

void AttachedObjectComponent::CombinedTransform(const Vector3& offset, const Vector3& rotation,
                                                WorldPosition* outPosition, Vector3* outRotation) const
{
    Matrix44 me;
    float scale;
    ReadEntityFrame(outPosition, &me, &scale);
    Matrix44 turn;
    Matrix44::FromEulerAngles(&turn, &rotation.x);
    Matrix44 combined;
    Matrix44::MultiplyAffine(&combined, turn, me);
    Matrix44::ToEulerAngles(combined, &outRotation->x);
    WorldPosition::Offset(outPosition, *outPosition, TurnByBasis(offset, me, scale));
}

// ---- Makers ----

void AttachedObjectComponent::FinishObject(CollisionBody* body) const
{
    const Entity* entity = GetEntity();
    const SceneNode* node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    body->SetScale(node != nullptr ? node->GetScale() : 1.0f);
    ApplyDisabledLayers(body);
}

AttachedCollisionObject* AttachedObjectComponent::MakeVolume(const ShapeDesc& shape,
                                                             const ShapeChildProperties& parameters, int32_t kind,
                                                             const WorldPosition& position, const Vector3& rotation,
                                                             bool listed)
{
    if (g_collisionQueryManager == nullptr)
        return nullptr;
    const CollisionBodyOwner owner = OwnerRecord(GetEntity(), kind);
    AttachedCollisionObject* volume =
        g_collisionQueryManager->CreateAttachedHierarchy(m_group != nullptr ? m_group->Get() : nullptr, owner);
    if (volume == nullptr)
        return nullptr;
    volume->Setup(shape, parameters, position, rotation);
    // Volumes of kinds whose row says so pause their placement while a layer is off.
    if (RowByte(FindTableRow(kKindTable, static_cast<uint32_t>(kind)), 17) != 0)
        volume->SetActivationFlags(volume->GetActivationFlags() | AttachedCollisionObject::kPausesWhileDisabled);
    FinishObject(volume);
    if (listed)
        m_volumes.push_back(volume);
    return volume;
}

AttachedCollisionObject* AttachedObjectComponent::CreateObject(const ShapeDesc& shape,
                                                               const ShapeChildProperties& parameters, int32_t kind)
{
    WorldPosition position;
    Vector3 rotation;
    EntityTransform(&position, &rotation);
    return MakeVolume(shape, parameters, kind, position, rotation, true);
}

AttachedCollisionObject* AttachedObjectComponent::CreateObjectAt(const ShapeDesc& shape,
                                                                 const ShapeChildProperties& parameters, int32_t kind,
                                                                 const Vector3& offset, const Vector3& rotation,
                                                                 const CompoundShapeEntry* compound,
                                                                 int32_t compoundCount)
{
    WorldPosition position;
    Vector3 angles;
    if (NearlyZero(offset) && NearlyZero(rotation))
        EntityTransform(&position, &angles);
    else
        CombinedTransform(offset, rotation, &position, &angles);
    AttachedCollisionObject* volume = MakeVolume(shape, parameters, kind, position, angles, true);
    if (volume != nullptr && compound != nullptr && compoundCount > 0)
        volume->SetCompoundShape(compound, compoundCount, parameters);
    return volume;
}

AttachedCollisionObject* AttachedObjectComponent::CreateChainLink(AttachedCollisionObject* owner,
                                                                  const ShapeDesc& sphere,
                                                                  const ShapeChildProperties& parameters, int32_t kind)
{
    if (owner == nullptr)
        return nullptr;
    WorldPosition position;
    Vector3 rotation;
    EntityTransform(&position, &rotation);
    AttachedCollisionObject* link = MakeVolume(sphere, parameters, kind, position, rotation, false);
    if (link == nullptr)
        return nullptr;
    const uint64_t id = owner->AttachChild(link, Vector3{});
    link->Release();  // the owner's link list holds the only reference
    return id != 0 ? link : nullptr;
}

DeferredBody* AttachedObjectComponent::MakeQuery(const ShapeDesc& shape, const ShapeChildProperties& filter,
                                                 int32_t kind, bool queued, const WorldPosition& position,
                                                 const Vector3& rotation, const void* const* parts, uint32_t count,
                                                 bool multi, bool flag)
{
    if (g_collisionQueryManager == nullptr)
        return nullptr;
    const CollisionBodyOwner owner = OwnerRecord(GetEntity(), kind);
    PhysicsBodyInterface* bodies = m_group != nullptr ? m_group->Get() : nullptr;
    DeferredBody* query = queued ? g_collisionQueryManager->CreateQueuedBody(bodies, owner)
                                 : g_collisionQueryManager->CreateDeferredBody(bodies, owner);
    if (query == nullptr)
        return nullptr;
    query->SetupWithParts(shape, filter, parts, count, DeferredBody::kDefaultMass, position, rotation, false);
    if (multi) {
        const uint32_t flags = query->GetFlags() & ~kMultiQueryFlags;
        query->SetFlags(flags | (flag ? kMultiQueryFlags : kPlainQueryFlags));
    }
    FinishObject(query);
    m_queries.push_back(query);
    return query;
}

DeferredBody* AttachedObjectComponent::CreateQuery(const ShapeDesc& shape, const ShapeChildProperties& filter)
{
    WorldPosition position;
    Vector3 rotation;
    EntityTransform(&position, &rotation);
    return MakeQuery(shape, filter, kQueryKind, false, position, rotation, nullptr, 0, false, false);
}

DeferredBody* AttachedObjectComponent::CreateQueuedQuery(const ShapeDesc& shape, const ShapeChildProperties& filter,
                                                         int32_t kind)
{
    WorldPosition position;
    Vector3 rotation;
    EntityTransform(&position, &rotation);
    return MakeQuery(shape, filter, kind, true, position, rotation, nullptr, 0, false, false);
}

DeferredBody* AttachedObjectComponent::CreateQueuedQueryAt(const ShapeDesc& shape, const ShapeChildProperties& filter,
                                                           int32_t kind, const Vector3& offset, const Vector3& rotation)
{
    WorldPosition position;
    Vector3 angles;
    CombinedTransform(offset, rotation, &position, &angles);
    return MakeQuery(shape, filter, kind, true, position, angles, nullptr, 0, false, false);
}

DeferredBody* AttachedObjectComponent::CreateQueuedMultiQuery(const ShapeDesc& shape,
                                                              const ShapeChildProperties& filter,
                                                              const void* const* parts, uint32_t count,
                                                              const Vector3& offset, const Vector3& rotation, bool flag)
{
    WorldPosition position;
    Vector3 angles;
    CombinedTransform(offset, rotation, &position, &angles);
    return MakeQuery(shape, filter, kMultiQueryKind, true, position, angles, parts, count, true, flag);
}

DeferredBody* AttachedObjectComponent::CreateWorldQuery(const ShapeDesc& shape, const ShapeChildProperties& filter,
                                                        int32_t)
{
    WorldPosition position;
    Vector3 rotation;
    EntityTransform(&position, &rotation);
    return MakeQuery(shape, filter, kWorldQueryKind, false, position, Vector3{}, nullptr, 0, false, false);
}

// ---- Proxy ----

CharacterProxy* AttachedObjectComponent::CreateProxy(const ShapeDesc& shape, const Vector3& centreOffset, float mass)
{
    if (m_proxy != nullptr || g_collisionQueryManager == nullptr)
        return nullptr;
    const Entity* entity = GetEntity();
    const CollisionBodyOwner owner = OwnerRecord(entity, kProxyKind);
    CharacterProxy* proxy =
        g_collisionQueryManager->CreateCharacterProxy(m_group != nullptr ? m_group->Get() : nullptr, owner);
    if (proxy == nullptr)
        return nullptr;
    EntityTransform(&proxy->position, &proxy->rotation);
    proxy->shape = shape;
    proxy->shapeOffset = centreOffset;
    proxy->mass = mass;
    proxy->SetFilterPreset(IsObjectRowEntity(entity), IsPlayerControlled(), ReadProxyClassFlag());
    constexpr uint32_t kMade = CharacterProxy::kCreatePending | CharacterProxy::kRebase;
    proxy->flags = (m_flags & kFlagProxyRebase) != 0 ? (proxy->flags | kMade)
                                                     : ((proxy->flags & ~kMade) | CharacterProxy::kCreatePending);
    FinishObject(proxy);
    m_proxy = proxy;  // the factory's reference
    return proxy;
}

void AttachedObjectComponent::RefreshProxy(bool flag)
{
    if (m_proxy != nullptr)
        m_proxy->SetFilterPreset(IsObjectRowEntity(GetEntity()), flag, ReadProxyClassFlag());
}

bool AttachedObjectComponent::ReadProxyClassFlag() const
{
    Entity* entity = GetEntity();
    const uint32_t characterId =
        entity != nullptr && g_attachedObjectLinks != nullptr ? g_attachedObjectLinks->GetCharacterId(*entity) : 0;
    const DataRow* character = characterId != 0 ? FindTableRow(kCharacterTable, characterId) : nullptr;
    const uint32_t classId = RowWord(character, kCharacterClassColumn);
    const DataRow* characterClass = classId != 0 ? FindTableRow(kCharacterClassTable, classId) : nullptr;
    return RowByte(characterClass, kClassProxyFlagByte) != 0;
}

bool AttachedObjectComponent::IsPlayerControlled() const
{
    const Entity* entity = GetEntity();
    return entity != nullptr && g_playerController != nullptr && entity->GetId() != 0 &&
           entity->GetId() == g_playerController->controlledEntityId;
}

void AttachedObjectComponent::SetProxy(CharacterProxy* proxy)
{
    if (proxy == nullptr && m_proxy != nullptr && !Releasable(m_proxy)) {
        m_proxy = nullptr;
        return;
    }
    AssignCounted(m_proxy, proxy);
}

void AttachedObjectComponent::SetProxyMassOverride(uint32_t slot, float mass)
{
    if (slot >= kMassSlots)
        FatalRangeError("mass override slot", slot);
    m_massOverrides[slot] = mass;
    m_massOverrideMask |= 1u << slot;
    UpdateProxyMass();
}

void AttachedObjectComponent::ClearProxyMassOverride(uint32_t slot)
{
    if (slot >= kMassSlots)
        FatalRangeError("mass override slot", slot);
    m_massOverrides[slot] = 0.0f;
    m_massOverrideMask &= ~(1u << slot);
    UpdateProxyMass();
}

float AttachedObjectComponent::CharacterWeight() const
{
    float weight = kDefaultMass;
    Entity* entity = GetEntity();
    if (entity != nullptr && g_attachedObjectLinks != nullptr && g_attachedObjectLinks->GetCharacterWeight(*entity, &weight))
        return weight;
    return kDefaultMass;
}

void AttachedObjectComponent::UpdateProxyMass()
{
    float mass;
    if (m_massOverrideMask != 0) {
        uint32_t slot = 0;
        while (((m_massOverrideMask >> slot) & 1) == 0)
            ++slot;
        mass = m_massOverrides[slot];
    } else {
        mass = CharacterWeight();
    }
    if (m_proxy != nullptr && std::fabs(m_proxy->mass - mass) >= kMassEpsilon) {
        m_proxy->mass = mass;
        m_proxy->flags |= CharacterProxy::kRebuildPending;
    }
}

// ---- Removal ----

void AttachedObjectComponent::RemoveObject(AttachedCollisionObject* volume)
{
    CancelPendingAttach(volume);
    ReleaseEvery(m_volumes, volume);
}

void AttachedObjectComponent::RemoveQuery(DeferredBody* query)
{
    auto attachment = std::find_if(m_boneAttachments.begin(), m_boneAttachments.end(),
                                   [query](const BoneAttachment& a) { return a.object == query; });
    if (attachment != m_boneAttachments.end())
        m_boneAttachments.erase(attachment);
    ReleaseEvery(m_queries, query);
}

void AttachedObjectComponent::AddVolume(AttachedCollisionObject* volume)
{
    if (volume == nullptr || HasVolume(volume))
        return;
    volume->AddRef();
    m_volumes.push_back(volume);
}

bool AttachedObjectComponent::HasVolume(const CollisionBody* volume) const
{
    return volume != nullptr && std::find(m_volumes.begin(), m_volumes.end(), volume) != m_volumes.end();
}

// ---- Attachments ----

void AttachedObjectComponent::PrepareAppend()
{
    const Entity* entity = GetEntity();
    if ((entity == nullptr || !entity->HasFlag(kEntityFlag8)) && !HasAttachments() &&
        g_attachedObjectComponentManager != nullptr)
        g_attachedObjectComponentManager->Relist(this);
}

void AttachedObjectComponent::AppendBlended(const BlendedAttachment& attachment, const char* entryName)
{
    if (entryName != nullptr && entryName[0] != '\0')
        m_named.push_back({entryName, attachment.volume});
    PrepareAppend();
    m_blended.push_back(attachment);
}

void AttachedObjectComponent::AppendBoneAttachment(const BoneAttachment& attachment)
{
    PrepareAppend();
    m_boneAttachments.push_back(attachment);
}

bool AttachedObjectComponent::AttachObject(AttachedCollisionObject* volume, const Vector3& offset,
                                           const Vector3& rotation)
{
    BlendedAttachment attachment;
    attachment.volume = volume;
    attachment.offset = offset;
    attachment.rotation = rotation;
    AppendBlended(attachment, nullptr);
    return true;
}

bool AttachedObjectComponent::AttachToBones(AttachedCollisionObject* volume, const char* entryName, const char* boneA,
                                            const char* boneB, const Vector3& offset, const Vector3& rotation,
                                            bool blend, float weight)
{
    BlendedAttachment attachment;
    attachment.volume = volume;
    if (m_boneSource != nullptr) {
        if (boneA != nullptr && boneA[0] != '\0')
            attachment.boneNameA = boneA;
        if (boneB != nullptr && boneB[0] != '\0')
            attachment.boneNameB = boneB;
        if (attachment.boneNameA != nullptr || attachment.boneNameB != nullptr)
            attachment.boneSource = m_boneSource;
    }
    attachment.blend = blend ? 1 : 0;
    attachment.weight = weight;
    attachment.offset = offset;
    attachment.rotation = rotation;
    AppendBlended(attachment, entryName);
    return true;
}

bool AttachedObjectComponent::AttachToBoneSource(AttachedCollisionObject* volume, const char* entryName,
                                                 CharacterAnimationBinding* source, int32_t boneIndex,
                                                 const Vector3& offset, const Vector3& rotation)
{
    BlendedAttachment attachment;
    attachment.volume = volume;
    attachment.boneSource = source;
    attachment.boneIndexA = source != nullptr ? boneIndex : -1;
    attachment.offset = offset;
    attachment.rotation = rotation;
    AppendBlended(attachment, entryName);
    return true;
}

bool AttachedObjectComponent::AttachQuery(DeferredBody* query, CharacterAnimationBinding* source,
                                          const char* boneName, const Vector3& offset, const Vector3& rotation)
{
    BoneAttachment attachment;
    attachment.object = query;
    if (boneName != nullptr && boneName[0] != '\0') {
        attachment.boneName = boneName;
        attachment.boneSource = source;
    }
    attachment.offset = offset;
    attachment.rotation = rotation;
    AppendBoneAttachment(attachment);
    return true;
}

bool AttachedObjectComponent::AttachQueryToBoneIndex(DeferredBody* query, CharacterAnimationBinding* source,
                                                     int32_t boneIndex, const Vector3& offset, const Vector3& rotation)
{
    BoneAttachment attachment;
    attachment.object = query;
    if (source != nullptr) {
        attachment.boneSource = source;
        attachment.boneIndex = boneIndex;
    }
    attachment.offset = offset;
    attachment.rotation = rotation;
    AppendBoneAttachment(attachment);
    return true;
}

bool AttachedObjectComponent::CancelPendingAttach(AttachedCollisionObject* volume)
{
    auto it = std::find_if(m_blended.begin(), m_blended.end(),
                           [volume](const BlendedAttachment& a) { return a.volume == volume; });
    if (it == m_blended.end())
        return false;
    m_blended.erase(it);
    return true;
}

bool AttachedObjectComponent::FindAttachment(const AttachedCollisionObject* volume, BlendedAttachment* out) const
{
    auto it = std::find_if(m_blended.begin(), m_blended.end(),
                           [volume](const BlendedAttachment& a) { return a.volume == volume; });
    if (it == m_blended.end())
        return false;
    if (out != nullptr)
        *out = *it;
    return true;
}

void AttachedObjectComponent::ReserveAttachments(uint64_t count)
{
    if (count > 0xFFFFFFFFull)
        FatalRangeError("attachment count", static_cast<int64_t>(count));
    m_boneAttachments.reserve(count);
    m_queries.reserve(count);
}

void AttachedObjectComponent::ReserveVolumes(uint64_t count)
{
    if (count > 0xFFFFFFFFull)
        FatalRangeError("volume count", static_cast<int64_t>(count));
    m_blended.reserve(count);
    m_volumes.reserve(count);
    m_named.reserve(count);
}

// ---- Names and searches ----

bool AttachedObjectComponent::AddNamedEntry(AttachedCollisionObject* volume, const char* name)
{
    m_named.push_back({name, volume});
    return true;
}

uint32_t AttachedObjectComponent::FindNamedInto(const char* name, bool contribute, AttachedCollisionObject** out,
                                                uint32_t max, uint32_t written) const
{
    uint32_t matches = 0;
    if (contribute) {
        for (const NamedEntry& entry : m_named) {
            if (!SameEntryName(entry.name, name))
                continue;
            if (max != 0 && written + matches >= max)
                return matches;
            if (out != nullptr && written + matches < max)
                out[written + matches] = entry.object;
            ++matches;
        }
    }
    for (const AttachedObjectComponent* child : m_children) {
        if (max != 0 && written + matches >= max)
            break;
        matches += child->FindNamedInto(name, true, out, max, written + matches);
    }
    return matches;
}

uint32_t AttachedObjectComponent::FindEntriesByName(const char* name, AttachedCollisionObject** out,
                                                    uint32_t max) const
{
    return FindNamedInto(name, true, out, max, 0);
}

uint32_t AttachedObjectComponent::FindEntriesByNameForEntity(const char* name, uint32_t entityId, bool anyEntity,
                                                             AttachedCollisionObject** out, uint32_t max) const
{
    const Entity* entity = GetEntity();
    const bool own = anyEntity || (entity != nullptr && entity->GetId() == entityId);
    return FindNamedInto(name, own, out, max, 0);
}

uint32_t AttachedObjectComponent::CollectInto(int32_t kindA, int32_t kindB, AttachedCollisionObject** out,
                                              uint32_t max, uint32_t written) const
{
    uint32_t count = 0;
    for (AttachedCollisionObject* volume : m_volumes) {
        if (written + count >= max)
            return count;
        const int32_t kind = volume->GetVolumeKind();
        if (kind == kindA || kind == kindB)
            out[written + count++] = volume;
    }
    for (const AttachedObjectComponent* child : m_children) {
        if (written + count >= max)
            break;
        count += child->CollectInto(kindA, kindB, out, max, written + count);
    }
    return count;
}

uint32_t AttachedObjectComponent::CollectObjectsByKind(int32_t kind, AttachedCollisionObject** out, uint32_t max) const
{
    return CollectInto(kind, kind, out, max, 0);
}

uint32_t AttachedObjectComponent::CollectObjectsByKinds(int32_t kindA, int32_t kindB, AttachedCollisionObject** out,
                                                        uint32_t max) const
{
    return CollectInto(kindA, kindB, out, max, 0);
}

AttachedCollisionObject* AttachedObjectComponent::FindVolume(const void* key) const
{
    if (key == nullptr)
        return nullptr;
    for (AttachedCollisionObject* volume : m_volumes) {
        if (volume == key)
            return volume;
    }
    for (const AttachedObjectComponent* child : m_children) {
        if (AttachedCollisionObject* found = child->FindVolume(key))
            return found;
    }
    return nullptr;
}

// ---- Layers ----

void AttachedObjectComponent::SetLayerEnabled(uint32_t layer, bool enabled)
{
    if (layer >= kLayerCount)
        FatalRangeError("collision layer", layer);
    const uint32_t bit = 1u << layer;
    m_disabledLayers = enabled ? (m_disabledLayers & ~bit) : (m_disabledLayers | bit);
    if (m_proxy != nullptr)
        m_proxy->SetLayerEnabled(layer, enabled);
    for (DeferredBody* query : m_queries)
        query->SetLayerEnabled(layer, enabled);
    for (AttachedCollisionObject* volume : m_volumes)
        volume->SetLayerEnabled(layer, enabled);
    for (AttachedObjectComponent* child : m_children)
        child->SetLayerEnabled(layer, enabled);
}

void AttachedObjectComponent::ApplyDisabledLayers(CollisionBody* body) const
{
    for (uint32_t layer = 0; layer < kLayerCount; ++layer) {
        if (((m_disabledLayers >> layer) & 1) != 0)
            body->SetLayerEnabled(layer, false);
    }
}

// ---- Hierarchy ----

bool AttachedObjectComponent::AddChild(AttachedObjectComponent* child)
{
    if (child == nullptr)
        return false;
    // A component cannot sit below itself: the searches and layer switches would never end.
    for (const AttachedObjectComponent* above = this; above != nullptr; above = above->m_parent) {
        if (above == child)
            return false;
    }
    if (child->m_parent == this)
        return true;
    if (child->m_parent != nullptr)
        child->m_parent->RemoveChild(child);
    m_children.push_back(child);
    child->m_parent = this;
    return true;
}

void AttachedObjectComponent::RemoveChild(AttachedObjectComponent* child)
{
    if (child == nullptr || child->m_parent != this)
        return;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    child->m_parent = nullptr;
}

// ---- Casting ----

namespace {

// Skips the bodies an entity's attached-object component made through its body interface.
class OwnBodiesFilter final : public CastOwnerFilter {
public:
    explicit OwnBodiesFilter(const PhysicsBodyInterface* bodies) : m_bodies(bodies) {}
    int32_t Skip(void* owner) const override
    {
        const auto* body = static_cast<const CollisionBody*>(owner);
        return m_bodies != nullptr && body != nullptr && body->GetBodyInterface() == m_bodies ? 1 : 0;
    }

private:
    const PhysicsBodyInterface* m_bodies;
};

}  // namespace

int32_t AttachedObjectComponent::CastFromEntity(float radius, const Vector3& start, const Vector3& delta,
                                                uint64_t layerMask, CollisionResultList* list) const
{
    const Entity* entity = GetEntity();
    SceneNode* node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    if (g_collisionQueryManager == nullptr || node == nullptr || list == nullptr)
        return 0;
    const OwnBodiesFilter own(m_group != nullptr ? m_group->Get() : nullptr);
    return g_collisionQueryManager->CastRayFromNode(&own, node, radius, start, delta, layerMask, 0, list);
}

// ---- Name filters ----

void AttachedObjectComponent::AddExcludedName(const char* name)
{
    if (name != nullptr && m_excludedCount < kMaxNames)
        m_excluded[m_excludedCount++] = name;
}

void AttachedObjectComponent::AddRequiredName(const char* name)
{
    if (name != nullptr && m_requiredCount < kMaxNames)
        m_required[m_requiredCount++] = name;
}
