#pragma once
// GraphicsExtensionHolder: holds one graphics-side extension object, released at shutdown. One
// instance, created by the world-system builder and reached through g_graphicsExtensionHolder from
// then until the builder's destroy pass; its world-system operations do nothing yet. Main thread
// only.
#include "game/world/WorldObject.h"

class GraphicsExtensionHolder : public WorldObject<GraphicsExtensionHolder> {
public:
    GraphicsExtensionHolder() = default;
    ~GraphicsExtensionHolder() override;
};

extern GraphicsExtensionHolder* g_graphicsExtensionHolder;
