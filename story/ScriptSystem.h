#pragma once
// ScriptSystem: the scripts. One instance, created by the world-system builder and reached through
// g_scriptSystem from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"

class DeltaTimer;

// A part of the script runtime with a frame update (sub-managers and script listeners).
class ScriptFrameUpdater {
public:
    virtual void FrameUpdate(DeltaTimer& timer) = 0;

protected:
    ~ScriptFrameUpdater() = default;
};

// A script listener: told the script system's running state before its frame update.
class ScriptListener : public ScriptFrameUpdater {
public:
    uint32_t runningState = 0;

protected:
    ~ScriptListener() = default;
};

class ScriptSystem : public WorldObject<ScriptSystem> {
public:
    ScriptSystem() = default;
    ~ScriptSystem() override;

    static constexpr uint32_t kSubManagerCount = 5;

    // The frame updates of the script runtime: the main one and the late one.
    void Update(DeltaTimer& timer);
    void UpdateLate(DeltaTimer& timer);

    // Sub-manager slot `index` (null when empty).
    ScriptFrameUpdater* GetSubManager(uint32_t index) const { return m_subManagers[index]; }
    void SetSubManager(uint32_t index, ScriptFrameUpdater* manager) { m_subManagers[index] = manager; }
    uint32_t GetRunningState() const { return m_runningState; }
    void SetRunningState(uint32_t state) { m_runningState = state; }
    // Listeners in registration order; they stay owned by whoever registered them.
    const std::vector<ScriptListener*>& GetListeners() const { return m_listeners; }
    void AddListener(ScriptListener* listener) { m_listeners.push_back(listener); }
    void RemoveListener(ScriptListener* listener);

private:
    ScriptFrameUpdater* m_subManagers[kSubManagerCount] = {};
    std::vector<ScriptListener*> m_listeners;
    uint32_t m_runningState = 0;
};

extern ScriptSystem* g_scriptSystem;
