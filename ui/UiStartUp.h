#pragma once
// UiStartUp: the UI runtime's start-up object: input actions, UI sounds, the UI manager and its UI
// systems; initialised at the end of the world build, when it also starts listening to the game
// data. One instance, created by the world-system builder and reached through g_uiStartUp; not a
// world system: the game loop stops its listening and destroys it itself after the teardown
// passes. Main thread only.
#include "game/world/WorldObject.h"
#include "save/GameDataListener.h"

class UiStartUp : public WorldObject<UiStartUp, WorldObjectRoot>, public GameDataListener {
public:
    UiStartUp() = default;
    // Stops listening to the game data when it still does.
    ~UiStartUp() override;

    // Starts the UI runtime and listens to the game data (when it exists); called once by the
    // builder after every world system is initialised.
    bool Initialize();
    // Stops listening to the game data.
    void StopListening();
    bool IsListening() const { return m_listening; }

private:
    bool m_listening = false;
};

extern UiStartUp* g_uiStartUp;
