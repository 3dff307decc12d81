#pragma once
// ModelExtensionSystem: model-extension requests tied to events. One instance, created by the
// world-system builder and reached through g_modelExtensionSystem from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ModelExtensionSystem : public WorldObject<ModelExtensionSystem> {
public:
    ModelExtensionSystem() = default;
    ~ModelExtensionSystem() override;
};

extern ModelExtensionSystem* g_modelExtensionSystem;
