#pragma once
// UiStartUp: the UI runtime's start-up object: input actions, UI sounds, the UI manager and its UI
// systems; initialised at the end of the world build. One instance, created by the world-system
// builder and reached through g_uiStartUp; not a world system: the game loop destroys it itself
// after the teardown passes. Main thread only.
#include "game/world/WorldObject.h"

class UiStartUp : public WorldObject<UiStartUp, WorldObjectRoot> {
public:
    UiStartUp() = default;
    ~UiStartUp() override;

    // Starts the UI runtime; called once by the builder after every world system is initialised.
    bool Initialize() { return true; }
};

extern UiStartUp* g_uiStartUp;
