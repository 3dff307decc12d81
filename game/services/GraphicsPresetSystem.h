#pragma once
// GraphicsPresetSystem: the graphics presets. One instance, created by the world-system builder and
// reached through g_graphicsPresetSystem from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class GraphicsPresetSystem : public WorldObject<GraphicsPresetSystem> {
public:
    GraphicsPresetSystem() = default;
    ~GraphicsPresetSystem() override;
};

extern GraphicsPresetSystem* g_graphicsPresetSystem;
