#pragma once
// Renderer: the one renderer context. It holds the render-scene interface, the render scene, the
// per-frame memory, the state of every rendering feature, the 38 render passes in fixed slots,
// a worker pool of its own, eight job groups that spread the frame's work over the platform's
// general pool, and the resources that must load before the first frame is drawn. The graphics
// module creates it (Create), initialises it with a settings record, drives its frame phases and
// shuts it down; everything else reaches it through Get.
//
// Frame (Renderer_frame.cpp), main thread: BeginFrame, Update, the module's frame hooks,
// RunVisibility, EndFrame. The job bodies (Renderer_jobs.cpp) run on the general pool's workers
// and, for the last job of groups 2 to 4, on the main thread; they share once-per-frame work
// through claim flags and split work through counters. The readiness gate and the frame controls
// are in Renderer_controls.cpp, start-up and shutdown in Renderer_init.cpp.
//
// Also kept here for their users: the list of frame hooks the renderer's update runs (movie
// players, the game's frame job), the view table with the current view and the video and texture
// work a hook hands over.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/PlatformSingleton.h"
#include "platform/jobs/CallableJobs.h"
#include "render/RenderView.h"
#include "render/VideoPlayer.h"
#include "render/core/CompactRecordTable.h"
#include "render/core/ConstantValueTextureMap.h"
#include "render/core/MeshInformation.h"
#include "render/core/ModelParamBuffer.h"
#include "render/core/NoiseTables.h"
#include "render/core/ObjectMaskList.h"
#include "render/core/RecordTable.h"
#include "render/core/RendererInitContext.h"
#include "render/core/RendererSettings.h"
#include "render/core/SceneNodeWatchList.h"
#include "render/core/StreamingTable.h"
#include "render/core/TerrainRegistry.h"
#include "render/core/TextureArrayAtlas.h"
#include "render/core/WindParamBuffer.h"
#include "render/environment/EnvironmentContainer.h"
#include "render/environment/FrameMemory.h"
#include "render/environment/UtilityPassState.h"
#include "render/environment/WaterSimulationSettings.h"
#include "render/environment/WavePresetTable.h"
#include "render/environment/WeatherService.h"
#include "render/environment/WorldBusyLists.h"
#include "render/geometry/GiSystem.h"
#include "render/geometry/SceneBindings.h"
#include "render/geometry/ShadowSystem.h"
#include "render/scene/RenderSceneInterface.h"
#include "render/vegetation/VegetationManager.h"
#include "render/visibility/FrameTargets.h"

class GpuParticlePool;
class GpuView;
class JobWorkerPool;
class RenderPass;
class RenderScene;
class RenderSettings;
class RenderTaskDispatcher;
class VegetationOcclusion;
class VfxSystem;

// A frame hook: invoker(user) runs once a frame.
struct RendererFrameHook {
    void (*invoker)(void* user) = nullptr;
    void* user = nullptr;
};

// A texture drawn over the rectangle (left, top)-(right, bottom) of a view.
struct RendererTextureDraw {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    GpuView* shaderResourceView = nullptr;
    uint8_t view = 0;
    float opacity = 1.0f;
};

// A movie frame to be turned into an output texture for a view.
struct RendererVideoConversion {
    uint8_t view = 0;
    const host::VideoPicture* picture = nullptr;
    int64_t timeMs = 0;
    MovieVideoInfo info;
    GpuView* unorderedAccessView = nullptr;
};

class Renderer : public PlatformSingleton<Renderer> {
public:
    static constexpr uint8_t kNoView = 255;
    static constexpr uint32_t kPassCount = 38;
    static constexpr uint32_t kGroupCount = 8;
    static constexpr uint32_t kWorlds = 4;
    static constexpr uint32_t kOnScreenViews = 14;
    static constexpr uint32_t kStageMarkerCount = 10;
    static constexpr uint32_t kStageIds[kStageMarkerCount] = {17, 26, 43, 66, 79, 283, 804, 812, 822, 828};
    // The passes that record one after the other on one worker, in this order.
    static constexpr uint32_t kChainedPasses[3] = {9, 22, 33};
    static constexpr uint32_t kPostProcessSlot = 9;
    static constexpr uint32_t kTaskDispatcherSlot = 11;

    // The eight job groups (indices 0 to 7 for groups 1 to 8).
    enum Group : uint32_t {
        kFrameBeginGroup,
        kObjectUpdateGroup,
        kSceneUpdateGroup,
        kLateUpdateGroup,
        kRecordGroup,
        kViewPrepareGroup,
        kViewRecordGroup,
        kFrameFinishGroup,
    };

    // Reset request bits (ORed into the reset request word by any subsystem, main thread).
    static constexpr uint64_t kResetLodFades = 0x1;
    static constexpr uint64_t kResetShadowState = 0x8;
    static constexpr uint64_t kResetPostProcessMask = 0x2 | 0x4 | 0x10 | 0x200 | 0x400;
    static constexpr uint64_t kResetSceneHistory = 0x10;
    static constexpr uint64_t kResetEnvironment = 0x20;
    static constexpr uint64_t kResetCamera = 0x40;
    static constexpr uint64_t kResetAerosol = 0x80;
    static constexpr uint64_t kResetWind = 0x100;
    static constexpr uint64_t kResetEnvironmentEntries = 0x800;
    static constexpr uint64_t kResetCascades = 0x2000;
    static constexpr uint64_t kResetWaterReflection = 0x4000;

    // A pass slot's construction and initialisation. The defaults build each slot's own class;
    // tests put their own passes into slots (SetPassFactory, before Initialize).
    struct PassFactory {
        RenderPass* (*create)() = nullptr;
        bool (*initialize)(Renderer& renderer, RenderPass* pass) = nullptr;
    };
    static void SetPassFactory(uint32_t slot, const PassFactory& factory);
    static void ResetPassFactories();
    static PassFactory DefaultPassFactory(uint32_t slot);

    // --- Start-up and shutdown (Renderer_init.cpp) ---
    // The graphics module's defaults, before the game adjusts them (W from the general pool).
    static RendererSettings DefaultSettings();
    // Builds the worker pool, registers the 17 graphics resource kinds, creates the particle
    // pool and the 38 passes, initialises every member and pass and makes the eight job groups.
    // False means Shutdown (which copes with what exists) must follow.
    bool Initialize(const RendererSettings& settings);
    void CreatePasses();
    void Shutdown();

    // --- Frame (Renderer_frame.cpp), main thread, in this order ---
    void BeginFrame();
    void Update();
    void RunVisibility();
    // The frame's end: the groups still running are ended, the frame memory's reset job pushed,
    // the per-frame arrays freed, the frame counted.
    void EndFrame();
    void EmitStageMarkers();
    void EndFrameBegin();
    void EndObjectUpdate();
    void EndLateUpdate();

    // --- Job bodies (Renderer_jobs.cpp) ---
    void FrameBeginJob();
    void ObjectUpdateJob();
    void SceneUpdateJob();
    void LateUpdateJob();
    void RecordPassesJob();
    void ViewPrepareJob(uint32_t index);
    void ViewRecordJob(uint32_t sweep);
    void FrameFinishJob();

    // --- Readiness and frame controls (Renderer_controls.cpp) ---
    bool CheckReadiness();
    void ApplyWorldMask();
    void ApplyResetRequests();
    void UpdateLodBias();
    void RequestReset(uint64_t bits) { m_resetRequests |= bits; }
    uint64_t GetResetRequests() const { return m_resetRequests; }
    void SetRequestedWorldMask(uint8_t mask) { m_requestedWorldMask = mask & 0xF; }
    uint8_t GetRequestedWorldMask() const { return m_requestedWorldMask; }
    uint8_t GetAppliedWorldMask() const { return m_appliedWorldMask; }
    float GetLodBias() const { return m_lodBias; }

    bool IsReady() const { return m_ready != 0; }
    bool IsStopped() const { return m_stopped != 0; }
    uint64_t GetFrameCount() const { return m_frameCounter; }
    bool IsGroupRunning(uint32_t group) const { return group < kGroupCount && m_running[group] != 0; }
    uint32_t GetGroupJobCount(uint32_t group) const { return group < kGroupCount ? m_groupJobCounts[group] : 0; }
    Job* GetGroupJob(uint32_t group, uint32_t index);
    EventJob& GetGroupEvent(uint32_t group) { return m_groupEvents[group % kGroupCount]; }
    RenderPass* GetPass(uint32_t slot) const { return slot < kPassCount ? m_passes[slot] : nullptr; }
    RendererInitContext& GetInitContext() { return m_initContext; }
    RenderSettings* GetRenderSettings() const { return m_settings; }
    const RendererSettings& GetStartupSettings() const { return m_startupSettings; }
    RenderTaskDispatcher* GetTaskDispatcher() const;
    GpuParticlePool* GetParticlePool() const;
    JobWorkerPool* GetWorkerPool() const { return m_workerPool; }
    RenderSceneInterface& GetSceneInterface() { return m_sceneInterface; }
    RenderScene* GetRenderScene() const { return m_renderScene; }
    NoiseTables& GetNoiseTables() { return m_noise; }
    SceneBindings& GetSceneBindings() { return m_sceneBindings; }
    EnvironmentContainer& GetEnvironment() { return m_environment; }
    ShadowSystem& GetShadows() { return m_shadows; }
    FrameMemory& GetFrameMemory() { return m_frameMemory; }
    WorldBusyLists& GetWorldBusyLists() { return m_busyLists; }
    WeatherService& GetWeather() { return m_weather; }
    StreamingTable& GetStreamingTable() { return m_streaming; }
    VegetationManager& GetVegetation() { return m_vegetation; }
    WindParamBuffer& GetWindParamBuffer() { return m_windParams; }
    const float* GetVegetationParameters() const { return m_vegetationParameters; }
    // How often each once-per-frame claim (A to D, then the frame memory's) was taken, and the
    // order in which the groups' bodies first ran in the last frame (1-based; 0 = did not run).
    uint32_t GetClaimsTaken(uint32_t claim) const { return claim < 5 ? m_claimsTaken[claim].load() : 0; }
    uint32_t GetGroupRunOrder(uint32_t group) const { return group < kGroupCount ? m_groupRunOrder[group].load() : 0; }
    uint64_t GetTaskRangeMinimum() const { return m_taskRange[0]; }
    uint64_t GetTaskRangeMaximum() const { return m_taskRange[1]; }

    // --- Frame hooks, views and per-frame hand-overs (Renderer.cpp) ---
    // Adds a hook at the front of the list (it runs before those added earlier).
    void PushFrontFrameHook(const RendererFrameHook& hook);
    void AddFrameHook(const RendererFrameHook& hook) { PushFrontFrameHook(hook); }
    // Takes every hook with this invoker and user out; false when there was none.
    bool RemoveFrameHook(const RendererFrameHook& hook);
    // Runs every hook once (the renderer's update does, first thing).
    void RunFrameHooks();
    uint32_t FrameHookCount() const { return static_cast<uint32_t>(m_hooks.size()); }

    // The view table: a view's number is its index.
    uint8_t AddView(uint32_t width, uint32_t height);
    const RenderView* GetView(uint8_t number) const;
    uint8_t GetCurrentViewIndex() const { return m_currentView; }
    void SetCurrentViewIndex(uint8_t number) { m_currentView = number; }
    const RenderView* GetCurrentView() const { return GetView(m_currentView); }

    // The video pass: takes the frame set's picture for conversion into the texture behind
    // `unorderedAccessView` for view `view`; false (nothing taken) without a picture, a target, a
    // known view or a size the information gives.
    bool RunVideoPass(uint8_t view, const MovieFrameSet& frames, const MovieVideoInfo& info, int32_t flags,
                      GpuView* unorderedAccessView);
    void QueueTextureDraw(const RendererTextureDraw& draw);

    const std::vector<RendererVideoConversion>& GetVideoConversions() const { return m_conversions; }
    const std::vector<RendererTextureDraw>& GetTextureDraws() const { return m_draws; }
    // Forgets the frame's conversions and draws (the frame's end).
    void ClearFrameWork();

    // The per-view parameter block: one float per slot; a slot outside the block is ignored
    // (and reads 0).
    static constexpr uint32_t kViewParameterSlots = 256;
    void SetViewParameter(uint32_t slot, float value)
    {
        if (slot < kViewParameterSlots) {
            m_viewParameters[slot] = value;
        }
    }
    float GetViewParameter(uint32_t slot) const { return slot < kViewParameterSlots ? m_viewParameters[slot] : 0.0f; }

    // Request flags raised by game code for the renderer to act on (4: a travelling model-set
    // motion restarted).
    void RaiseRequestFlags(uint32_t flags) { m_requestFlags |= flags; }
    uint32_t GetRequestFlags() const { return m_requestFlags; }
    void ClearRequestFlags(uint32_t flags) { m_requestFlags &= ~flags; }

private:
    friend class PlatformSingleton<Renderer>;
    Renderer();
    ~Renderer();

    // The job-group protocol (Renderer_frame.cpp).
    void StartGroup(uint32_t group, uint32_t queued, bool queueGroupJob);
    void WaitGroup(uint32_t group);
    void HelpGroup(uint32_t group);
    void RunLastJob(uint32_t group);
    void BeginObjectUpdate();
    void BeginSceneUpdate();
    void BeginLateUpdate();
    void BeginViewPrepare(uint32_t sweep);
    void RunSweep(uint32_t sweep);
    void UpdateTaskDispatcher();
    // Job arrays (Renderer_init.cpp).
    bool CreateJobGroups(uint32_t workers);
    Callable<void()> BodyOf(uint32_t group);
    void FreeJobGroups();
    bool InitializeMembers(const RendererSettings& settings);
    bool InitializePasses();
    void RegisterResourceKinds(const RendererSettings& settings);
    void RegisterDeviceCallbacks();
    void UnregisterDeviceCallbacks();
    // True when a claim flag was taken by this caller.
    static bool Claim(std::atomic<uint32_t>& flag) { return flag.exchange(1, std::memory_order_seq_cst) == 0; }
    bool ClaimCounted(uint32_t claim);
    // Notes the first run of a group's body this frame.
    void NoteGroupRun(uint32_t group);

    // Members in declaration order. The visible-item registry is the render scene's own.
    RenderSceneInterface m_sceneInterface;
    UtilityPassState m_utilityState;
    RenderScene* m_renderScene = nullptr;
    WeatherService m_weather;
    FrameTargets m_frameTargets;
    TextureArrayAtlas m_atlas;
    ShadowSystem m_shadows;
    SceneNodeWatchList m_watchList;
    EnvironmentContainer m_environment;
    GiSystem m_gi;
    TerrainRegistry m_terrain;
    FrameMemory m_frameMemory;
    WavePresetTable m_wavePresets;
    WaterSimulationSettings m_water;
    uint8_t m_waveRecordWorlds[kWorlds] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::atomic<uint32_t> m_waveAreaCounter{0};
    VegetationManager m_vegetation;
    WorldBusyLists m_busyLists;
    float m_vegetationParameters[50] = {};
    float m_utilityParameters[4] = {48.0f, 32.0f, 0.4f, 0.3f};
    NoiseTables m_noise;
    SceneBindings m_sceneBindings;
    VegetationOcclusion* m_vegetationOcclusion = nullptr;
    StreamingTable m_streaming;
    RecordTable m_records;
    ModelParamBuffer m_modelParams;
    WindParamBuffer m_windParams;
    CompactRecordTable m_compactRecords;
    MeshInformation m_meshInfo;
    ObjectMaskList m_objectMasks;
    ConstantValueTextureMap m_constantTextures;
    RenderPass* m_passes[kPassCount] = {};
    bool m_defaultPass[kPassCount] = {};
    VfxSystem* m_particlePool = nullptr;
    void* m_groupFrustums = nullptr;
    void* m_viewFrustums = nullptr;
    JobWorkerPool* m_workerPool = nullptr;
    // Job groups: groups 6 and 7 take an argument, the others none.
    std::unique_ptr<ScopedJob[]> m_scopedJobs[kGroupCount];
    std::unique_ptr<ArgumentJob[]> m_argumentJobs[kGroupCount];
    uint32_t m_groupJobCounts[kGroupCount] = {};
    std::atomic<uint32_t> m_claims[4] = {};  // A to D
    std::atomic<uint32_t> m_frameMemoryClaim{0};
    std::atomic<uint32_t> m_recordCounter{0};
    std::atomic<uint32_t> m_viewRecordCounter{0};
    std::atomic<uint32_t> m_finishCounter{0};
    std::atomic<uint32_t> m_claimsTaken[5] = {};
    std::atomic<uint32_t> m_groupRunOrder[kGroupCount] = {};
    std::atomic<uint32_t> m_groupRunSequence{0};
    EventJob m_groupEvents[kGroupCount];
    uint32_t m_gpuFrameSteps = 0;
    RendererInitContext m_initContext;
    // Frame state.
    uint32_t m_requestFlags = 0;
    uint64_t m_frameCounter = 0;
    uint64_t m_taskRange[2] = {~uint64_t{0}, 0};
    RenderSettings* m_settings = nullptr;
    float m_exposureScales[kWorlds] = {0.001f, 0.001f, 0.001f, 0.001f};
    float m_nearestDepths[kWorlds][2] = {};
    uint8_t m_running[kGroupCount] = {};
    uint8_t m_ready = 0;
    uint8_t m_stopped = 0;
    uint8_t m_requestedWorldMask = 0xF;
    uint8_t m_appliedWorldMask = 0xF;
    uint64_t m_resetRequests = 0;
    float m_lodBias = 0.0f;
    bool m_resetFrameIndex = false;
    RendererSettings m_startupSettings;
    bool m_passesCreated = false;
    void* m_deviceEventListener = nullptr;  // the GPU device's list node, removed at Shutdown

    std::vector<RendererFrameHook> m_hooks;
    std::vector<RenderView> m_views;
    std::vector<RendererVideoConversion> m_conversions;
    std::vector<RendererTextureDraw> m_draws;
    uint8_t m_currentView = kNoView;
    float m_viewParameters[kViewParameterSlots] = {};
};
