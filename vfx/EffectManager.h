#pragma once
// EffectManager: the gameplay effect instances. One instance, created by the world-system builder
// and reached through g_effectManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include <cstdint>
#include <vector>

#include "game/world/WorldObject.h"
#include "platform/core/Vector3.h"
#include "platform/jobs/CallableJobs.h"

class EffectInstance;
class Resource;

// What a new effect instance is made with.
struct EffectSpawnParameters {
    Resource* resource = nullptr;
    Resource* secondResource = nullptr;
    void* modelInstances[4] = {};
    Vector3 position;
    float value = -1.0f;
    uint32_t entityId = 0;
    uint8_t flag = 0;
    uint8_t subKind = 0;
    // Set for an effect started from a request, with the request's extra byte.
    uint8_t fromRequest = 0;
    uint8_t extra = 0;
};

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

    // A new instance (one reference for the caller, one kept in the live list) for a loaded
    // effect resource; null when the resource is missing or not loaded, or when the instance
    // limit is reached (0x96020000 reported).
    EffectInstance* CreateInstance(uint8_t subKind, Resource* resource, const EffectSpawnParameters& spawn, bool use);
    void SetInstanceLimit(uint32_t limit) { m_instanceLimit = limit; }
    const std::vector<EffectInstance*>& GetLiveInstances() const { return m_live; }
    // Drops the live list's references of stopped instances.
    void CollectStopped();

private:
    std::vector<EffectInstance*> m_live;
    uint32_t m_instanceLimit = 4096;
    EventJob m_backgroundJob;
    bool m_backgroundTracked = false;
};

extern EffectManager* g_effectManager;
