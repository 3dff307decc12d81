#include "physics/CollisionBody.h"

#include "game/loop/FatalError.h"
#include "physics/ShapeDesc.h"
#include "platform/scene/WorldPosition.h"

void CollisionBody::SetLayerEnabled(uint32_t layer, bool enabled)
{
    if (layer >= kLayerCount) {
        FatalRangeError("collision layer", layer);
    }
    const uint32_t bit = 1u << layer;
    m_disabledLayers = enabled ? (m_disabledLayers & ~bit) : (m_disabledLayers | bit);
    OnActivationLayerChanged(layer, enabled);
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
