#pragma once
// BodyLayerSwitchComponent (component type 37): the collision bodies of an entity's kind-25
// volumes (at most 32) and whether their layer 13 is on (flag bit 0). Switching applies the layer
// to every listed body. The bodies belong to their volumes; main thread.
#include <cstdint>

#include "entity/core/Component.h"

class CollisionBody;

class BodyLayerSwitchComponent final : public TypedComponent<BodyLayerSwitchComponent> {
public:
    static constexpr uint32_t kMaxBodies = 32;
    static constexpr uint32_t kLayer = 13;
    static constexpr uint32_t kLayerOn = 1u << 0;

    // Lists a body (false when 32 are listed) and gives it the current layer state.
    bool AddBody(CollisionBody* body);
    void SetLayerOn(bool on);
    bool IsLayerOn() const { return (flags & kLayerOn) != 0; }
    uint32_t GetBodyCount() const { return m_count; }

    uint32_t flags = 0;

private:
    CollisionBody* m_bodies[kMaxBodies] = {};
    uint32_t m_count = 0;
};
