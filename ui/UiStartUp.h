#pragma once
// UiStartUp: the UI runtime's start-up object: input actions, UI sounds, the UI manager and its UI
// systems; initialised at the end of the world build, when it also starts listening to the game
// data. One instance, created by the world-system builder and reached through g_uiStartUp; not a
// world system: the game loop stops its listening and destroys it itself after the teardown
// passes. Main thread only.
#include "game/world/WorldObject.h"
#include "save/GameDataListener.h"
#include "ui/UiClock.h"

struct RawInputSnapshot;

class UiStartUp : public WorldObject<UiStartUp, WorldObjectRoot>, public GameDataListener {
public:
    UiStartUp() = default;
    // Stops listening to the game data when it still does.
    ~UiStartUp() override;

    // Starts the UI runtime and listens to the game data (when it exists); called once by the
    // builder after every world system is initialised. The input actions start here: the
    // manager is made, its bindings written from the action table and its per-frame step
    // hooked into the input system's slot 7.
    bool Initialize();
    // The input system's slot 7: the input actions' frame step on the published snapshot, whose
    // input the step's raw copy then replaces (so consumed input stays consumed).
    static void OnInputFrame(void* user, void* function, RawInputSnapshot* snapshot);
    const UiClock& Clock() const { return m_clock; }
    // Stops listening to the game data.
    void StopListening();
    bool IsListening() const { return m_listening; }

    // The UI frame update (UiFrameUpdate) of one frame of `seconds`.
    void OnFrameUpdate(float seconds);
    uint64_t GetFrameUpdateCount() const { return m_frameUpdates; }
    double GetUiSeconds() const { return m_uiSeconds; }

private:
    void StartInput();
    void StopInput();

    bool m_listening = false;
    bool m_inputHooked = false;
    UiClock m_clock;
    int64_t m_lastFrame = 0;
    uint64_t m_frameUpdates = 0;
    double m_uiSeconds = 0.0;  // steady-clock nanoseconds of the last input frame
};

extern UiStartUp* g_uiStartUp;
