#pragma once
// StageListener: the interface through which systems hear of map and stage changes from the
// MapManager. Fifteen notifications, all empty here; a listener overrides the ones it uses.
// Listeners register with MapManager::AddListener and must remove themselves before they go.
// Notifications come on the main thread.
#include <cstdint>

class StageListener {
public:
    virtual ~StageListener() = default;
    virtual void OnStageNotification1() {}
    // A map was set up.
    virtual void OnMapSetUp(uint64_t mapId) { (void)mapId; }
    virtual void OnStageNotification3() {}
    virtual void OnStageNotification4() {}
    virtual void OnStageNotification5() {}
    virtual void OnStageNotification6() {}
    virtual void OnStageNotification7() {}
    virtual void OnStageNotification8() {}
    virtual void OnStageEntered() {}
    // After a stage load or reload.
    virtual void OnStageLoaded() {}
    virtual void OnStageNotification11() {}
    virtual void OnStageNotification12() {}
    virtual void OnStageLeft() {}
    // Later steps of the map load sequence; the second also comes when a stage is being left.
    virtual void OnMapLoadStep14() {}
    virtual void OnMapLoadStep15() {}
};
