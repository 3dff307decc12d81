#include "physics/CollisionBody.h"

#include "game/loop/FatalError.h"
#include "physics/CollisionObjectList.h"
#include "physics/CollisionObjectPool.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/ShapeDesc.h"
#include "platform/scene/WorldPosition.h"

bool CollisionBody::SetLayerEnabled(uint32_t layer, bool enabled)
{
    if (layer >= kLayerCount) {
        FatalRangeError("collision layer", layer);
    }
    const uint32_t bit = 1u << layer;
    m_disabledLayers = enabled ? (m_disabledLayers & ~bit) : (m_disabledLayers | bit);
    return OnActivationLayerChanged(layer, enabled);
}

void CollisionBody::CopyActivationLayers(CollisionBody& target, const CollisionBody& source)
{
    target.m_disabledLayers = source.m_disabledLayers;
    target.m_activationFlags = (target.m_activationFlags & ~kAlwaysActive) | (source.m_activationFlags & kAlwaysActive);
    for (uint32_t layer = 0; layer < kLayerCount; ++layer)
        target.OnActivationLayerChanged(layer, ((target.m_disabledLayers >> layer) & 1) == 0);
    target.OnAlwaysActiveChanged((target.m_activationFlags & kAlwaysActive) != 0);
}

void CollisionBody::UpdateActivation()
{
    const bool wanted = IsWantedInSimulation();
    const bool current = (m_activationFlags & kInSimulation) != 0 && Exists();
    if (wanted != current && m_bodyInterface != nullptr) {
        if (wanted)
            m_bodyInterface->AddToWorld(GetBodyKey());
        else
            m_bodyInterface->RemoveFromWorld(GetBodyKey());
    }
    m_activationFlags = wanted ? (m_activationFlags | kInSimulation) : (m_activationFlags & ~kInSimulation);
}

const WorldPosition& CollisionBody::GetWorldPosition() const
{
    static const WorldPosition nowhere;
    return nowhere;
}

const ShapeDesc& CollisionBody::GetShape() const
{
    static const ShapeDesc none;
    return none;
}

void CollisionBody::Destroy()
{
    if (m_homeList != nullptr)
        m_homeList->Remove(this);
    CollisionObjectPool* pool = m_homePool;
    if (pool == nullptr) {
        delete this;
        return;
    }
    this->~CollisionBody();
    pool->Free(this);
}
