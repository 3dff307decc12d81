#pragma once
// MapManager: map changes. One instance, created by the world-system builder and reached through
// g_mapManager from then until the builder's destroy pass. So far it keeps its state word and
// its stage listeners, and its frame step advances the map loader's collision side with whether
// a load is in progress. Main thread only.
#include <cstdint>
#include <vector>

#include "game/services/MapTransitionRequest.h"
#include "game/world/WorldObject.h"
#include "world/MapLoader.h"

class DeltaTimer;
class StageListener;
struct LoadedMap;

class MapManager : public WorldObject<MapManager> {
public:
    MapManager() = default;
    ~MapManager() override;

    // The frame step (the map loader's advance); Shutdown removes it.
    bool Initialize() override;
    void Shutdown() override;
    // Once a frame: the map loader hears whether a load is in progress.
    void Advance() { m_loader.Advance(IsMapLoadInProgress()); }
    const MapLoader& GetLoader() const { return m_loader; }

    // 0, 4 and 5: no map change (load) is in progress.
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    bool IsMapLoadInProgress() const { return m_state != 0 && m_state != 4 && m_state != 5; }

    // Appends the listener (a listener added twice hears everything twice).
    void AddListener(StageListener* listener);
    // Removes every entry equal to the listener.
    void RemoveListener(StageListener* listener);
    const std::vector<StageListener*>& GetListeners() const { return m_listeners; }

    // Tells every listener, in registration order, that the stage was left.
    void NotifyStageLeft();

    // The map that is loaded now (0: none).
    uint64_t GetCurrentMapId() const { return m_currentMapId; }
    void SetCurrentMapId(uint64_t mapId) { m_currentMapId = mapId; }

    // Accepted (and kept as the pending request) while no map change is in progress and none is
    // pending.
    bool RequestTransition(const MapTransitionRequest& request);
    bool HasPendingTransition() const { return m_hasPending; }
    const MapTransitionRequest& GetPendingTransition() const { return m_pending; }
    // The map loader takes the pending request.
    void TakePendingTransition() { m_hasPending = false; }

    // The map loaded now and the one about to replace it (either may be null); the loader sets them.
    void SetLoadedMaps(const LoadedMap* current, const LoadedMap* pending)
    {
        m_currentMap = current;
        m_pendingMap = pending;
    }
    // While no map change is running: the current map, else the pending one, whose world index
    // is `worldIndex`; null otherwise.
    const LoadedMap* FindLoadedMapForLayer(uint8_t worldIndex) const;
    const LoadedMap* GetCurrentMap() const { return m_currentMap; }

private:
    void AdvanceStep(DeltaTimer&) { Advance(); }

    MapLoader m_loader;
    bool m_stepRegistered = false;
    int32_t m_state = 0;
    const LoadedMap* m_currentMap = nullptr;
    const LoadedMap* m_pendingMap = nullptr;
    uint64_t m_currentMapId = 0;
    MapTransitionRequest m_pending;
    bool m_hasPending = false;
    std::vector<StageListener*> m_listeners;
};

extern MapManager* g_mapManager;
