#pragma once
// GameServiceListeners: the stage and game-event listener that the shared game services need but
// cannot be themselves (they sit below the world and story subsystems): it hears the map manager
// and the event bus and passes the notices on to the command sequences, the graphics presets, the
// practice stage and the script system's sub-managers. The world-system builder
// attaches it once the systems exist and detaches it at the start of the shutdown pass. Main
// thread only.
#include "story/GameEvent.h"
#include "world/StageListener.h"

class GameServiceListeners final : public StageListener, public GameEventListener {
public:
    // Registers with the map manager and the event bus that exist (once; a second call does
    // nothing).
    void Attach();
    void Detach();
    bool IsAttached() const { return m_attached; }

    void OnMapSetUp(uint64_t mapId) override;
    void OnStageEntered() override;
    void OnStageLoaded() override;
    void OnStageLeft() override;
    void OnMapLoadStep15() override;
    void OnGameEvent(const GameEvent& event) override;

private:
    bool m_attached = false;
};
