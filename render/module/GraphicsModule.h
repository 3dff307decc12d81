#pragma once
// GraphicsModule: the application object the platform drives. The program's entry point builds
// the game application and the graphics module side by side; the module wraps the game. Its
// start-up creates the engine services between the platform and the game (the physics module and
// its companions, the back-buffer target, the Renderer, the DataTableManager and the text
// resource kind) and then starts the game; its frame runs the game's render-side frame and then
// the renderer's frame phases around its own frame hooks; every other call goes to the game.
// Lives for the whole run in the entry point's frame; main thread only.
#include <cstdint>
#include <vector>

#include "platform/app/GameApplicationBase.h"

class GameWindow;
class RenderTargetSet;
class Resource;

// A hook the module runs once a frame between the renderer's update and its visibility phase.
class FrameHook {
public:
    virtual ~FrameHook() = default;
    // True when the hook finished its work within the budget (milliseconds).
    virtual bool Run(float budgetMilliseconds) = 0;
};

constexpr Result kResultPhysicsModuleNotStarted = ResultCode(0x96130003);
constexpr Result kResultCharacterPhysicsNotStarted = ResultCode(0x96130004);
constexpr Result kResultPhysicsWorldNotStarted = ResultCode(0x96130005);
constexpr Result kResultRendererNotStarted = ResultCode(0x96130007);
constexpr Result kResultGraphicsOutOfMemory = ResultCode(0x96020000);

// Failures a test can make the start-up meet, one flag per step that can fail.
struct GraphicsModuleFaults {
    bool physicsModule = false;
    bool physicsKit = false;
    bool characterManager = false;
    bool characterScheduler = false;
    bool worldSystem = false;
    bool queryScheduler = false;
    bool backBufferTarget = false;
    bool rendererAllocation = false;
    bool rendererInitialize = false;
    bool dataTables = false;
};

class GraphicsModule : public GameApplicationBase {
public:
    static constexpr float kFrameHookBudget = 33.333332f;

    explicit GraphicsModule(GameApplicationBase* inner);
    ~GraphicsModule() override;

    // The services in order, then the game's own start-up (its result is the answer); the first
    // failing step reports its code and returns it, leaving what it made until Shutdown.
    Result Initialize() override;
    Result Prepare() override;
    void ReadStartupConfig(GpuDeviceDesc& description) override;
    void ConfigureSceneNodePool(SceneNodePoolParameters& parameters) override;
    // The game's shutdown, then the data tables, the renderer, the back-buffer target and the
    // physics services, each only when it exists.
    void Shutdown() override;
    void Update() override;
    // The game's render-side frame, then the renderer's frame phases.
    void RenderUpdate() override;
    void Stop(uint64_t a, uint64_t b, uint64_t c) override;
    bool IsBusy() override;
    void OnOverlayChanged(uint64_t minimised, bool inactive, uint64_t activityText) override;
    void WriteCrashReport(CrashRecord* record) override;

    // Runs every hook in insertion order; true only when every hook answered true (also when
    // there is none). A false answer does not stop the later hooks.
    bool RunFrameHooks(float budgetMilliseconds);
    // Appends the hook (no duplicate check); always true.
    bool AddFrameHook(FrameHook* hook);
    // Empties the list and keeps its storage.
    void ClearFrameHooks();
    uint32_t FrameHookCount() const { return static_cast<uint32_t>(m_hooks.size()); }
    size_t FrameHookCapacity() const { return m_hooks.capacity(); }

    // A window's swap chain changed size (the device's resize listeners call it): when the
    // back-buffer target is over that window's back buffer, its viewport follows the new size.
    void OnSwapChainChanged(GameWindow* source);

    RenderTargetSet* GetBackBufferTarget() const { return m_backBufferTarget; }
    GameApplicationBase* GetInner() const { return m_inner; }

    static void SetFaults(const GraphicsModuleFaults& faults);

private:
    Result CreateBackBufferTarget();
    Result CreateRenderer();
    Result StartPhysicsServices();
    void StopPhysicsServices();

    GameApplicationBase* m_inner = nullptr;
    RenderTargetSet* m_backBufferTarget = nullptr;
    void* m_resizeListener = nullptr;  // the device's list node, removed at Shutdown
    std::vector<FrameHook*> m_hooks;
    bool m_physicsWorldMade = false;
};

// Factory of the "pzd" text files: a plain resource with the localised-path flag.
Resource* CreateTextResource(void* bound, void* userData);
