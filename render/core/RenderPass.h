#pragma once
// RenderPass: base of the renderer's 38 passes. The renderer reaches a pass only through these
// operations: the frame phases call Record once a frame on a general-pool worker, PrepareView
// per visibility sweep on the main thread (passes in slot order), RecordView per sweep (pass 0 on
// the main thread, the others on workers), FinishFrame once a frame on a worker, and
// OnResourcesReady once on the main thread when everything the renderer waits for has loaded.
// Created, initialised, shut down and destroyed by the renderer on the main thread. A pass that
// records writes into the command list of the thread it runs on.
#include <cstdint>
#include <vector>

#include "platform/core/RuntimeType.h"

class Job;
class Resource;
class RendererInitContext;

// What CollectEffectFiles appends: the resource and a zero word.
struct EffectFileEntry {
    Resource* resource = nullptr;
    uint64_t reserved = 0;
};

class RenderPass : public TypedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    RenderPass() = default;
    ~RenderPass() override = default;
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    virtual void Shutdown() {}
    virtual void Record() {}
    virtual void PrepareView(uint32_t sweep) = 0;
    virtual void RecordView(uint32_t sweep) = 0;
    virtual void FinishFrame() {}
    // False stops the renderer for good (a resource the pass needs failed to load).
    virtual bool OnResourcesReady() { return true; }
    virtual void CollectEffectFiles(std::vector<EffectFileEntry>& list) { (void)list; }

    // The common first step of every pass's initialisation: the "cMaterial" slot id. Always true.
    bool InitBase();
    // Loads `path` (asynchronously) and lists it with the renderer's pending resources; null when
    // the resource manager refuses it (the pass's initialisation then fails).
    Resource* RequestResource(const char* path);
    // Re-arms the job and pushes it on the platform's general pool; false without a pool or while
    // the job cannot be pushed.
    static bool SubmitJob(Job* job);

    RendererInitContext* GetInitContext() const { return m_initContext; }
    void SetInitContext(RendererInitContext* context) { m_initContext = context; }
    int16_t GetMaterialSlotId() const { return m_materialSlotId; }
    bool IsReady() const { return m_ready != 0; }
    void SetReady(bool ready) { m_ready = ready ? 1 : 0; }

protected:
    RendererInitContext* m_initContext = nullptr;
    int16_t m_materialSlotId = -1;
    uint8_t m_ownByte = 0;
    uint8_t m_ready = 0;
};
