#include "entity/character/BodyLayerSwitchComponent.h"

#include "physics/CollisionBody.h"

bool BodyLayerSwitchComponent::AddBody(CollisionBody* body)
{
    if (body == nullptr || m_count == kMaxBodies) {
        return false;
    }
    m_bodies[m_count++] = body;
    body->SetLayerEnabled(kLayer, IsLayerOn());
    return true;
}

void BodyLayerSwitchComponent::SetLayerOn(bool on)
{
    flags = on ? (flags | kLayerOn) : (flags & ~kLayerOn);
    for (uint32_t i = 0; i < m_count; ++i) {
        m_bodies[i]->SetLayerEnabled(kLayer, on);
    }
}
