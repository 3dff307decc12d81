#pragma once
// ModelSetSystem: character-bound objects driven by character effect data. One instance, created by
// the world-system builder and reached through g_modelSetSystem from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ModelSetSystem : public WorldObject<ModelSetSystem> {
public:
    ModelSetSystem() = default;
    ~ModelSetSystem() override;
};

extern ModelSetSystem* g_modelSetSystem;
