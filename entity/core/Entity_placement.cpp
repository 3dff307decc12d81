// Entity placement, orientation and scale.
#include "entity/core/Entity.h"

#include <cmath>

#include "entity/core/Component.h"
#include "entity/util/AngleMath.h"
#include "physics/CollisionQueryManager.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

namespace {

constexpr float kPlacementEpsilon = 1.1920929e-7f;
// The types whose components hear scale changes, in the order they are told.
constexpr ComponentTypeIndex kScaleListenerTypes[] = {7, 8};
constexpr float kGroundProbeLift = 0.1f;
constexpr float kGroundProbeLength = 300.1f;
constexpr uint64_t kGroundLayerMask = 1;

} // namespace

void Entity::GetWorldPosition(WorldPosition* out) const
{
    *out = WorldPosition{};
    if (m_node == nullptr) {
        return;
    }
    out->sector = m_node->GetParent();
    const float* local = m_node->GetPosition();
    out->local = Vector3{local[0], local[1], local[2]};
}

void Entity::SetWorldPosition(const WorldPosition& position)
{
    if (m_node == nullptr) {
        return;
    }
    if (position.sector != nullptr && m_node->GetParent() != position.sector) {
        AttachSceneNode(position.sector, m_node);
    }
    const float local[3] = {position.local.x, position.local.y, position.local.z};
    m_node->SetPosition(local);
}

void Entity::GetGroundPosition(WorldPosition* out) const
{
    GetWorldPosition(out);
    if (HasFlag(kEntityDestructionRequested) || IsStateBitSet(9) || g_collisionQueryManager == nullptr) {
        return;
    }
    WorldPosition start = *out;
    start.local.y += kGroundProbeLift;
    const Vector3 delta{0.0f, -kGroundProbeLength, 0.0f};
    CollisionResults<CollisionRayHit, 1> hits;
    if (g_collisionQueryManager->CastRay(0.0f, start, delta, kGroundLayerMask, 0, 0, &hits) > 0) {
        out->sector = hits[0].sector;
        out->local = hits[0].point;
    }
}

void Entity::GetForward(float out[3]) const
{
    Vector3 forward;
    if (m_node != nullptr) {
        ForwardFromRotation(&forward, m_node->GetRotation());
    }
    out[0] = forward.x, out[1] = forward.y, out[2] = forward.z;
}

void Entity::GetFlatForward(float out[3]) const
{
    GetForward(out);
    if (std::fabs(out[1]) >= kPlacementEpsilon) {
        Vector3 flat{out[0], 0.0f, out[2]};
        flat.Normalize();
        out[0] = flat.x, out[1] = flat.y, out[2] = flat.z;
    }
}

uint64_t Entity::SetWorldTransform(const WorldPosition& position, const float rotation[3], uint8_t)
{
    // Characters are reset through their body and teleported once those components have their
    // payloads; until then every entity is placed on its node.
    PlaceAt(position, rotation);
    ClearFlags(kEntityTransformPending);
    return 0;
}

void Entity::PlaceAt(const WorldPosition& position, const float rotation[3])
{
    SetWorldPosition(position);
    if (m_node != nullptr) {
        m_node->SetRotation(rotation);
    }
}

void Entity::SetScale(int32_t mode, float scale)
{
    for (ComponentTypeIndex type : kScaleListenerTypes) {
        if (Component* component = GetComponent(type)) {
            component->OnScaleChanged(mode, scale);
        }
    }
    if (m_node == nullptr || std::fabs(scale - m_node->GetScale()) <= kPlacementEpsilon) {
        return;
    }
    m_node->SetScale(scale);
    if (SceneNodePool* pool = SceneNodePool::Get(); pool != nullptr && pool->Contains(m_node)) {
        pool->MarkDirty(m_node);
    }
}
