#include "entity/core/RigidBodyComponent.h"

#include <cmath>

#include "data/tables/DataRow.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "physics/CollisionQueryManager.h"
#include "physics/MultiPartBody.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"
#include "world/PlacedObjectRegistry.h"

namespace {

void RigidReleaseGroup(BodyInterfaceHolder*& group)
{
    if (group != nullptr && g_collisionQueryManager != nullptr) {
        group->Release();
    }
    group = nullptr;
}

}  // namespace

RigidBodyComponent::~RigidBodyComponent()
{
    RemoveAllBodies();
    RigidReleaseGroup(m_group);
}

bool RigidBodyComponent::Initialize(const ComponentBuildContext& context)
{
    RigidReleaseGroup(m_group);
    m_group = g_collisionQueryManager != nullptr ? g_collisionQueryManager->CreateBodyInterface() : nullptr;
    if (context.entity != nullptr) {
        context.entity->GetWorldPosition(&spawnPosition);
    }
    return true;
}

void RigidBodyComponent::Shutdown(Entity*)
{
    RemoveAllBodies();
    RigidReleaseGroup(m_group);
}

MultiPartBody* RigidBodyComponent::CreateBody(const ShapeDesc& shape, const Vector3& attachPoint, const Vector3& offset,
                                              const Vector3& rotation, const RigidBodyPartDesc* parts, uint32_t partCount)
{
    Entity* entity = GetEntity();
    if (entity == nullptr || g_collisionQueryManager == nullptr || m_bodyCount >= kMaxBodies) {
        return nullptr;
    }
    CollisionBodyOwner owner;
    owner.entityId = entity->GetId();
    owner.words[0] = entity->layoutId;
    owner.linkKind = 4;
    MultiPartBody* body = g_collisionQueryManager->CreateMultiPartBody(m_group != nullptr ? m_group->Get() : nullptr, owner);
    if (body == nullptr) {
        return nullptr;
    }
    const SceneNode* node = entity->GetSceneNode();
    const float scale = node != nullptr ? node->GetScale() : 1.0f;
    body->SetScale(scale);
    const float none[3] = {0.0f, 0.0f, 0.0f};
    Matrix44 entityTurn;
    Matrix44::FromEulerAngles(&entityTurn, node != nullptr ? node->GetRotation() : none);
    Matrix44 ownTurn;
    const float angles[3] = {rotation.x, rotation.y, rotation.z};
    Matrix44::FromEulerAngles(&ownTurn, angles);
    Matrix44 turned;
    Matrix44::MultiplyAffine(&turned, ownTurn, entityTurn);
    float bodyAngles[3];
    Matrix44::ToEulerAngles(turned, bodyAngles);
    body->rotation = Vector3{bodyAngles[0], bodyAngles[1], bodyAngles[2]};
    Vector3 placedOffset = offset;
    Matrix44::TransformPointInPlace(&placedOffset, entityTurn);
    WorldPosition at;
    entity->GetWorldPosition(&at);
    WorldPosition::Offset(&body->position, at, placedOffset * scale);
    // A part list longer than the body holds is cut at 8 entries.
    const uint32_t kept = partCount < MultiPartBody::kMaxParts ? partCount : MultiPartBody::kMaxParts;
    for (uint32_t i = 0; parts != nullptr && i < kept; ++i) {
        body->AddBodyPart(parts[i].shape, parts[i].offset * scale, parts[i].rotation);
    }
    body->shape = shape;
    body->flags |= MultiPartBody::kCreatePending;
    const bool held = AddBody(body);
    if (held) {
        m_attachPoints[m_bodyCount - 1] = attachPoint;
    }
    body->Release();
    return held ? body : nullptr;
}

void RigidBodyComponent::OnEntityStateBit(const EntityStateChange& change)
{
    switch (change.bit) {
    case 0: SetLayerEnabled(1, change.enable != 0); break;
    case 3: SetLayerEnabled(11, change.enable != 0); break;
    case 9: SetLayerEnabled(14, change.enable != 0); break;
    default: break;
    }
}

void RigidBodyComponent::OnScaleChanged(int32_t mode, float scale)
{
    if (mode == 2) {
        return;
    }
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        m_bodies[i]->SetScale(scale);
    }
}

bool RigidBodyComponent::AddBody(MultiPartBody* body)
{
    if (body == nullptr || m_bodyCount >= kMaxBodies) {
        return false;
    }
    for (uint32_t layer = 0; layer < CollisionBody::kLayerCount; ++layer) {
        if (((m_disabledLayers >> layer) & 1) != 0) {
            body->SetLayerEnabled(layer, false);
        }
    }
    body->AddRef();
    m_boneBound[m_bodyCount] = false;
    m_bodies[m_bodyCount++] = body;
    return true;
}

void RigidBodyComponent::RemoveAllBodies()
{
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        m_bodies[i]->Release();
        m_bodies[i] = nullptr;
        m_boneBound[i] = false;
    }
    m_bodyCount = 0;
}

void RigidBodyComponent::RemoveBody(uint32_t index)
{
    MultiPartBody* body = m_bodies[index];
    for (uint32_t i = index + 1; i < m_bodyCount; ++i) {
        m_bodies[i - 1] = m_bodies[i];
        m_boneBound[i - 1] = m_boneBound[i];
        m_attachPoints[i - 1] = m_attachPoints[i];
    }
    --m_bodyCount;
    m_bodies[m_bodyCount] = nullptr;
    m_boneBound[m_bodyCount] = false;
    body->Release();
}

void RigidBodyComponent::SetLayerEnabled(uint32_t layer, bool enabled)
{
    if (layer >= CollisionBody::kLayerCount) {
        return;
    }
    m_disabledLayers = enabled ? (m_disabledLayers & ~(1u << layer)) : (m_disabledLayers | (1u << layer));
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        m_bodies[i]->SetLayerEnabled(layer, enabled);
    }
}

void RigidBodyComponent::MarkBoneBound(MultiPartBody* body)
{
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        if (m_bodies[i] == body) {
            m_boneBound[i] = true;
        }
    }
}

void RigidBodyComponent::SetVelocities(const Vector3& linear, const Vector3& angular)
{
    host::CriticalSectionScope scope(m_velocityLock);
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        m_bodies[i]->linearVelocity = linear;
        m_bodies[i]->angularVelocity = angular;
    }
}

void RigidBodyComponent::GetAverageVelocities(Vector3* linear, Vector3* angular) const
{
    host::CriticalSectionScope scope(m_velocityLock);
    *linear = Vector3{};
    *angular = Vector3{};
    if (m_bodyCount == 0) {
        return;
    }
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        *linear = *linear + m_bodies[i]->linearVelocity;
        *angular = *angular + m_bodies[i]->angularVelocity;
    }
    const float scale = 1.0f / static_cast<float>(m_bodyCount);
    *linear = *linear * scale;
    *angular = *angular * scale;
}

bool RigidBodyComponent::ShouldPlayImpactSound(float impulse) const
{
    if (age < kImpactDelay) {
        return false;
    }
    const DataRow* row = FindTableRow(kImpactTable, static_cast<uint32_t>(impactRowId));
    return row != nullptr && row->GetData() != nullptr && RowFloat(row, 2) <= impulse;
}

void RigidBodyComponent::Update(float seconds, const WorldPosition& player, float radius)
{
    for (uint32_t i = 0; i < m_bodyCount;) {
        MultiPartBody* body = m_bodies[i];
        if (!farRange && !alwaysActive) {
            Vector3 away;
            WorldPosition::Difference(&away, player, body->position);
            body->SetLayerEnabled(kActivationLayer, radius > std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z));
        }
        if (m_boneBound[i] && age >= kBoneBindingLife) {
            body->SetLayerEnabled(0, false);
            RemoveBody(i);
            continue;
        }
        if (CheckDrift()) {
            break;
        }
        ++i;
    }
    age += seconds;
}

bool RigidBodyComponent::CheckDrift()
{
    Entity* entity = GetEntity();
    if (entity == nullptr || g_entityManager == nullptr) {
        return false;
    }
    const float limit = farRange ? kFarDriftLimit : kDriftLimit;
    WorldPosition at;
    entity->GetWorldPosition(&at);
    WorldPosition home = spawnPosition;
    bool placed = false;
    if (entity->layoutId != 0) {
        const PlacedObjectPart* part =
            g_placedObjectRegistry != nullptr ? g_placedObjectRegistry->FindPartChecked(entity->layoutId) : nullptr;
        if (part == nullptr) {
            return false;
        }
        home = part->position;
        placed = true;
    }
    Vector3 drift;
    WorldPosition::Difference(&drift, home, at);
    if (std::sqrt(drift.x * drift.x + drift.z * drift.z) <= limit) {
        return false;
    }
    g_entityManager->DestroyEntity(entity->GetId());
    if (placed) {
        g_placedObjectRegistry->SetObjectFlag(entity->layoutId, kDriftedObjectFlag);
    }
    return true;
}
