#pragma once
// ModelComponent (type 3): an entity's models. So far it holds its state bits (bit 12: the
// models are shown in the render scene) and whether its model instances are registered with the
// render scene; the model subsystem fills in the models, their instances and their rows.
// Main thread.
#include <cstdint>

#include "entity/core/Component.h"

class ModelComponent final : public TypedComponent<ModelComponent> {
public:
    static constexpr uint32_t kStateShownInScene = 1u << 12;

    // Hands each model instance to the render scene again.
    void RegisterInstances() { m_instancesRegistered = true; }
    // Takes each model instance out of the render scene.
    void WithdrawInstances() { m_instancesRegistered = false; }
    bool AreInstancesRegistered() const { return m_instancesRegistered; }

    uint32_t stateBits = 0;

private:
    bool m_instancesRegistered = true;
};
