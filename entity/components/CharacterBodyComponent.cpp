#include "entity/components/CharacterBodyComponent.h"

#include <cmath>

#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/ScalarMath.h"
#include "platform/scene/SceneNode.h"

namespace {

constexpr uint32_t kStepColumn = 48;
constexpr float kPlayerStep = 0.55f;
constexpr float kOtherStep = 0.65f;
constexpr float kPlayerSlope = 45.5f;
constexpr float kOtherSlope = 50.0f;
constexpr float kSmallestNormalFloat = 1.1754944e-38f;

Vector3 NodeRotation(const Entity* entity)
{
    const SceneNode* node = entity != nullptr ? entity->GetSceneNode() : nullptr;
    if (node == nullptr) {
        return {};
    }
    const float* r = node->GetRotation();
    return {r[0], r[1], r[2]};
}

WorldPosition EntityPosition(const Entity* entity)
{
    WorldPosition position;
    if (entity != nullptr) {
        entity->GetWorldPosition(&position);
    }
    return position;
}

// The entity's model scale (its model row's column 16); 1.0 until models carry their rows.
float ModelScaleOf(const Entity*)
{
    return 1.0f;
}

}  // namespace

CharacterBodyComponent::~CharacterBodyComponent()
{
    ReleaseCollisionBody();
    m_listenerCount = 0;
}

bool CharacterBodyComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity != nullptr ? context.entity : GetEntity();
    targetPosition = previousPosition = heldPosition = EntityPosition(entity);
    targetRotation = previousRotation = NodeRotation(entity);
    // Checked: a stand-in of the type (its class not bound) is no detail-level component.
    detailLevelComponent =
        entity != nullptr ? dynamic_cast<DetailLevelComponent*>(entity->GetComponent(g_componentTypeIndex<DetailLevelComponent>))
                          : nullptr;
    return true;
}

void CharacterBodyComponent::Shutdown(Entity*)
{
    ReleaseCollisionBody();
}

void CharacterBodyComponent::ReleaseCollisionBody()
{
    if (m_collisionBody != nullptr) {
        m_collisionBody->Release();
        m_collisionBody = nullptr;
    }
}

void CharacterBodyComponent::BindCollisionBody(CharacterProxy* body)
{
    if (body != nullptr) {
        body->AddRef();
    }
    ReleaseCollisionBody();
    m_collisionBody = body;
    if (body != nullptr) {
        body->Owner().linkKind = CharacterProxy::kOwnerCharacterBody;
        body->Owner().linkTarget = this;
    }
    const Entity* entity = GetEntity();
    const bool isPlayer = g_playerController != nullptr && g_partySystem != nullptr && entity != nullptr &&
                          g_partySystem->GetLeaderId() == entity->GetId();
    SetStepMode(isPlayer);
    SetSlopeMode(isPlayer);
}

void CharacterBodyComponent::SetNodeRotation(const Vector3& rotation)
{
    Entity* entity = GetEntity();
    if (entity != nullptr && entity->GetSceneNode() != nullptr) {
        const float angles[3] = {rotation.x, rotation.y, rotation.z};
        entity->GetSceneNode()->SetRotation(angles);
    }
}

void CharacterBodyComponent::PlaceCollisionBody(const WorldPosition& position, const Vector3& rotation)
{
    if (m_collisionBody != nullptr) {
        m_collisionBody->SetPlace(position, rotation);
    }
}

bool CharacterBodyComponent::CollisionQueriesPaused() const
{
    return g_collisionQueryManager != nullptr && g_collisionQueryManager->IsSuspended();
}

void CharacterBodyComponent::Teleport(const WorldPosition& position, const Vector3& rotation, uint32_t reason)
{
    targetPosition = previousPosition = heldPosition = position;
    if (Entity* entity = GetEntity()) {
        entity->SetWorldPosition(position);
    }
    targetRotation = previousRotation = rotation;
    SetNodeRotation(rotation);
    teleportPending = 1;
    for (uint64_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnTeleported(*this, reason);
    }
}

void CharacterBodyComponent::SetTransform(const WorldPosition& position, const Vector3& rotation)
{
    targetPosition = position;
    if (Entity* entity = GetEntity()) {
        entity->SetWorldPosition(position);
    }
    targetRotation = rotation;
    SetNodeRotation(rotation);
    PlaceCollisionBody(position, rotation);
    for (uint64_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnMoved(*this);
    }
}

void CharacterBodyComponent::TeleportNow(const WorldPosition& position, const Vector3& rotation)
{
    targetPosition = previousPosition = position;
    if (Entity* entity = GetEntity()) {
        entity->SetWorldPosition(position);
    }
    targetRotation = previousRotation = rotation;
    SetNodeRotation(rotation);
    PlaceCollisionBody(position, rotation);
    for (uint64_t i = 0; i < m_listenerCount; ++i) {
        m_listeners[i]->OnTeleported(*this, CharacterBodyListener::kImmediate);
    }
}

void CharacterBodyComponent::AdjustHitVolumeDisable(bool add)
{
    hitVolumeDisableCount = add ? hitVolumeDisableCount + 1 : (hitVolumeDisableCount > 0 ? hitVolumeDisableCount - 1 : 0);
    const bool enabled = hitVolumeDisableCount < 1;
    Entity* entity = GetEntity();
    CharacterComponent* character = entity != nullptr ? entity->GetCharacterComponent() : nullptr;
    if (character != nullptr) {
        character->SetHitVolumeFlag(enabled, CharacterComponent::kHitVolumeReasonBody);
    }
    // Without a character the attached objects' volumes are switched directly; they have no
    // volumes to switch until attached objects carry them.
}

bool CharacterBodyComponent::AdjustCollisionDisable(bool add)
{
    const int32_t old = collisionDisableCount;
    collisionDisableCount = add ? old + 1 : (old > 0 ? old - 1 : 0);
    if (m_collisionBody != nullptr) {
        const bool on = collisionDisableCount < 1;
        m_collisionBody->SetLayerEnabled(0, on);
        if (on) {
            PlaceCollisionBody(targetPosition, targetRotation);
        }
    }
    if (old > 0 && collisionDisableCount == 0) {
        flags |= kReplacePending;
    }
    return collisionDisableCount > 0;
}

void CharacterBodyComponent::SetStepMode(bool isPlayer)
{
    if (m_collisionBody == nullptr) {
        return;
    }
    const Entity* entity = GetEntity();
    const CharacterComponent* character = entity != nullptr ? entity->GetCharacterComponent() : nullptr;
    const float column = character != nullptr ? RowFloat(character->movementRow, kStepColumn) : 0.0f;
    const float value = column > 0.0f ? column : (isPlayer ? kPlayerStep : kOtherStep) * ModelScaleOf(entity);
    if (std::fabs(value - m_collisionBody->stepHeight) >= kSmallestNormalFloat) {
        m_collisionBody->stepHeight = value;
        m_collisionBody->flags |= CharacterProxy::kRebuildPending;
    }
}

CharacterProxy* CharacterBodyComponent::SetSlopeMode(bool isPlayer)
{
    if (m_collisionBody == nullptr) {
        return nullptr;
    }
    const float value = isPlayer ? kPlayerSlope : kOtherSlope;
    if (m_collisionBody->slopeLimit != value) {
        m_collisionBody->slopeLimit = value;
        m_collisionBody->flags |= CharacterProxy::kRebuildPending;
    }
    return m_collisionBody;
}

void CharacterBodyComponent::AddListener(CharacterBodyListener* listener)
{
    if (listener != nullptr && m_listenerCount < kMaxListeners) {
        m_listeners[m_listenerCount++] = listener;
    }
}

void CharacterBodyComponent::RemoveListener(CharacterBodyListener* listener)
{
    for (uint64_t i = 0; i < m_listenerCount; ++i) {
        if (m_listeners[i] == listener) {
            for (uint64_t j = i + 1; j < m_listenerCount; ++j) {
                m_listeners[j - 1] = m_listeners[j];
            }
            m_listeners[--m_listenerCount] = nullptr;
            return;
        }
    }
}

void CharacterBodyComponent::SyncFromEntity(const DeltaTimer& scaled)
{
    frameSeconds = static_cast<float>(scaled.DeltaSeconds());
    const Entity* entity = GetEntity();
    targetPosition = previousPosition = EntityPosition(entity);
    targetRotation = previousRotation = NodeRotation(entity);
}

void CharacterBodyComponent::PrePhysicsUpdate(const DeltaTimer& scaled, const DeltaTimer& unscaled)
{
    const Entity* entity = GetEntity();
    if ((entity != nullptr && entity->IsBeingRemoved()) || (flags & kSuspended) != 0) {
        return;
    }
    const float ds = static_cast<float>(scaled.DeltaSeconds());
    const float dr = static_cast<float>(unscaled.DeltaSeconds());
    if (m_collisionBody == nullptr || CollisionQueriesPaused()) {
        teleportPending = 0;
        if (velocity.LengthSquared() > kNearlyZero) {
            targetPosition.local = targetPosition.local + velocity * ds;
        }
        return;
    }
    CharacterProxy& body = *m_collisionBody;
    if (detailLevelComponent != nullptr) {
        body.level = 0;  // the secondary level of the detail record; no record yet
    }
    if (teleportPending != 0) {
        body.SetPlace(previousPosition, previousRotation);
        teleportPending = 0;
    }
    if (placedThisFrame != 0) {
        body.SetPlace(targetPosition, targetRotation);
        body.velocity = appliedVelocity = Vector3{};
        return;
    }
    Vector3 catchUp;
    Vector3 scaledVelocity;
    if (dr > 0.0f) {
        WorldPosition::Difference(&catchUp, previousPosition, targetPosition);
        catchUp = catchUp * (1.0f / dr);
        scaledVelocity = velocity * (ds / dr);
    }
    Vector3 v = scaledVelocity + catchUp;
    if ((flags & kNoUpwardVelocity) != 0 && v.y > 0.0f) {
        v.y = 0.0f;
    }
    if ((flags & kReplacePending) != 0) {
        body.SetPlace(targetPosition, targetRotation);
    } else {
        body.rotation = targetRotation;
        body.velocity = v;
    }
    appliedVelocity = v;
}

void CharacterBodyComponent::PostPhysicsUpdate(const DeltaTimer& scaled)
{
    Entity* entity = GetEntity();
    if (entity != nullptr && entity->IsBeingRemoved()) {
        return;
    }
    const float ds = static_cast<float>(scaled.DeltaSeconds());
    measuredVelocity = displacement = Vector3{};
    if ((flags & kSuspended) == 0) {
        if (collisionDisableCount > 0) {
            const WorldPosition before = EntityPosition(entity);
            WorldPosition moved;
            WorldPosition::Offset(&moved, targetPosition, velocity * ds);
            if (entity != nullptr) {
                entity->SetWorldPosition(moved);
            }
            SetNodeRotation(targetRotation);
            if (placedThisFrame == 0 && ds > 0.0f) {
                Vector3 delta;
                WorldPosition::Difference(&delta, before, EntityPosition(entity));
                measuredVelocity = delta * (1.0f / ds);
            }
        } else if (m_collisionBody == nullptr || CollisionQueriesPaused()) {
            if (entity != nullptr) {
                entity->SetWorldPosition(targetPosition);
            }
            SetNodeRotation(targetRotation);
        } else {
            CharacterProxy& body = *m_collisionBody;
            const CharacterComponent* character = entity != nullptr ? entity->GetCharacterComponent() : nullptr;
            if (character != nullptr && character->IsGroundHeld() && !character->IsAirborne() && !body.IsActive()) {
                if (entity != nullptr) {
                    entity->SetWorldPosition(heldPosition);
                }
                SetNodeRotation(targetRotation);
                body.SetPlace(heldPosition, targetRotation);
            } else {
                const WorldPosition current = EntityPosition(entity);
                WorldPosition::Difference(&displacement, current, body.position);
                WorldPosition moved;
                WorldPosition::Offset(&moved, current, displacement);
                if (entity != nullptr) {
                    entity->SetWorldPosition(moved);
                }
                if (placedThisFrame == 0 && ds > 0.0f) {
                    measuredVelocity = displacement * (1.0f / ds);
                }
            }
            if (body.IsActive()) {
                heldPosition = body.position;
            }
            SetNodeRotation(targetRotation);
        }
    }
    placedThisFrame = 0;
    flags &= ~kReplacePending;
}
