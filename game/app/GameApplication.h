#pragma once
// The game's application object: created by the program's entry point on its stack and handed
// to RunPlatformMain, which calls it through GameApplicationBase. It completes the game window's
// description from the start-up options, creates and owns the GameLoop and its hooks, runs the
// game frame and the render-side frame, answers the stop and busy queries and tears the game
// down. Main thread only.
#include "platform/app/GameApplicationBase.h"

class GameLoop;
class GameLoopHooks;
class WorldSystemBuilder;
struct StartupOptions;
struct SystemConfiguration;

// Completes the device description from a system configuration and the start-up options;
// `handheldDefaults` (default settings on a handheld) gives a 1280 x 800 popup window.
void FillDeviceDescription(const SystemConfiguration& configuration, const StartupOptions& options, bool handheldDefaults,
                           GpuDeviceDesc& description);

class GameApplication : public GameApplicationBase {
public:
    static constexpr uint32_t kSceneNodeCapacity = 393216;
    static constexpr uint32_t kRenderObjectCapacity = 0x60000;
    static constexpr uint64_t kGpuMemoryReserve = 0x20000000;

    Result Initialize() override;
    void ReadStartupConfig(GpuDeviceDesc& description) override;
    void ConfigureSceneNodePool(SceneNodePoolParameters& parameters) override;
    void Shutdown() override;
    void Update() override;
    void RenderUpdate() override;
    // The game's renderer settings: a larger render-object capacity, the model kind extended by
    // the character model data, a shadow setting of 4 and the GPU memory reserve.
    void ConfigureRenderer(RendererSettings& settings) override;
    void Stop(uint64_t a, uint64_t b, uint64_t c) override;
    bool IsBusy() override;

    // Window focus: passed to the game loop, which holds the game while focus is lost.
    void OnFocusChanged(bool minimised, bool inactive, const char* activityText);
    // The platform's focus-lost (overlay) flag changed: the same notice with no text.
    void OnOverlayChanged(uint64_t minimised, bool inactive, uint64_t activityText) override;
    // The game's lines of a crash report: scene, map, layout, player and tool mode (none known
    // yet: "-"), the data tables' load status, the main quest, the running event and the
    // restriction bits. Nothing while there is no map manager.
    void WriteCrashReport(CrashRecord* record) override;

    // Game workers to start (0: chosen from the processor count); set before Initialize.
    void SetGameWorkerCount(uint32_t count) { m_gameWorkers = count; }

    uint64_t FrameCount() const { return m_frames; }
    GameLoop* Loop() const { return m_loop; }

private:
    // The renderer's frame hook: submits the render-side frame job.
    static void RunRendererFrameHook(void* user);

    GameLoop* m_loop = nullptr;
    bool m_rendererHook = false;
    bool m_ownsTables = false;
    GameLoopHooks* m_hooks = nullptr;
    WorldSystemBuilder* m_worldBuilder = nullptr;
    uint64_t m_frames = 0;
    uint32_t m_gameWorkers = 0;
};

// Failure code of a start-up whose world could not be built and that reported nothing itself.
constexpr Result kResultGameWorldNotBuilt = ResultCode(0x96040020);
