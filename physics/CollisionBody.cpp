#include "physics/CollisionBody.h"

#include "game/loop/FatalError.h"

void CollisionBody::SetLayerEnabled(uint32_t layer, bool enabled)
{
    if (layer >= kLayerCount) {
        FatalRangeError("collision layer", layer);
    }
    const uint32_t bit = 1u << layer;
    m_disabledLayers = enabled ? (m_disabledLayers & ~bit) : (m_disabledLayers | bit);
    OnActivationLayerChanged(layer, enabled);
}
