#pragma once
// EffectManager: the gameplay effect instances. One instance, created by the world-system builder
// and reached through g_effectManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"
#include "platform/jobs/CallableJobs.h"

class EffectManager : public WorldObject<EffectManager> {
public:
    EffectManager() = default;
    ~EffectManager() override;

    // The background job the game loop starts and waits for once per frame (phases 250 and 256); its
    // routine works off the effect instances once they exist. `tracked` is set while a started run has
    // not been waited for.
    EventJob& GetBackgroundJob() { return m_backgroundJob; }
    void RunBackground() {}
    bool IsBackgroundJobTracked() const { return m_backgroundTracked; }
    void SetBackgroundJobTracked(bool tracked) { m_backgroundTracked = tracked; }

private:
    EventJob m_backgroundJob;
    bool m_backgroundTracked = false;
};

extern EffectManager* g_effectManager;
