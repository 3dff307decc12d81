#pragma once
// GraphicsParameterManager: graphics and environment parameters blended per view. One instance,
// created by the world-system builder and reached through g_graphicsParameterManager from then
// until the builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class GraphicsParameterManager : public WorldObject<GraphicsParameterManager> {
public:
    GraphicsParameterManager() = default;
    ~GraphicsParameterManager() override;
};

extern GraphicsParameterManager* g_graphicsParameterManager;
