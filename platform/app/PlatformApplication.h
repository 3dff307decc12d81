#pragma once
// PlatformApplication: the one object that owns the platform services of the running program.
// CreatePlatformApplication (PlatformEntry.h) constructs it and runs Initialize, which starts
// every service in a fixed order and stops at the first failure with that failure's code;
// Tick drives the services once per frame; Shutdown stops what exists in reverse order.
// Services are singletons reached through their own globals; each is created once here.
//
// Main thread only, except where a member says otherwise. Published through a global pointer
// (GetPlatformApplication) for the window procedures and the storefront layers.
#include "platform/app/FeatureSwitchList.h"
#include "host/window/WindowMessages.h"
#include "platform/app/ServiceStatus.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Result.h"
#include "platform/core/StartupOptions.h"

#include <cstdint>
#include <memory>

class GameApplicationBase;
class GpuResource;
class JobWorkerPool;
class PadVibrationSoundPlayer;

// Storefront, processor, window and activation state shared with the process set-up, the
// storefront layers and the main window procedure.
class PlatformHost {
public:
    struct ActivationEvent {
        host::WindowHandle window;
        uint64_t kind;  // 1 activated, 2 deactivated
    };
    using ActivationCallback = void (*)(void* context, void* boundData, const ActivationEvent* event);
    static constexpr uint64_t kActivated = 1;
    static constexpr uint64_t kDeactivated = 2;
    static constexpr uint32_t kMaxRegisteredWindows = 8;

    PlatformHost();
    virtual ~PlatformHost();
    PlatformHost(const PlatformHost&) = delete;
    PlatformHost& operator=(const PlatformHost&) = delete;

    // Adds a listener called on every activation change of a registered window; returns a
    // handle for RemoveActivationListener (null when it cannot be added).
    void* AddActivationListener(ActivationCallback callback, void* context, const void* boundData, uint32_t size);
    void RemoveActivationListener(void* listener);

    // Storefront state (written by the storefront start-ups).
    void* steamCallbacks = nullptr;
    int64_t steamAccumulator = 0;
    bool steamInUse = false;
    void* epicPlatform = nullptr;
    void* epicUi = nullptr;
    uint64_t epicNotifications[3] = {};
    bool epicLauncher = false;
    bool epicInitialised = false;
    bool timerPeriodRaised = false;

    // Processor and system information (filled by the process set-up).
    uint64_t allProcessorMask = 0;
    uint64_t performanceCoreMask = 0;
    uint64_t efficiencyCoreMask = 0;
    uint32_t physicalCoreCount = 0;
    uint32_t logicalProcessorCount = 0;
    uint32_t anyCoreCount = 0;
    uint32_t performanceCoreCount = 0;
    uint32_t efficiencyCoreCount = 0;
    uint32_t osKind = 2;  // 0 and 1 the two supported desktop versions, 2 not supported
    uint32_t productVersion = 0;
    uint32_t initialPriorityClass = 0;
    uint32_t currentPriorityClass = 0;

    // Window and storage flags.
    bool minimised = false;
    bool active = false;
    bool activationChanged = false;
    bool fileCacheClear = false;
    bool alwaysFileCacheClear = false;
    bool overlayActive = false;

    host::WindowHandle registeredWindows[kMaxRegisteredWindows] = {};
    uint32_t registeredWindowCount = 0;
    host::WindowHandle lastActiveWindow = host::kNoWindow;
    bool ticked = false;
    bool crashHandlerReady = false;
    // Named switches the crash report prints.
    FeatureSwitchList featureSwitches;
    bool lastOverlayState = false;

protected:
    void NotifyActivation(host::WindowHandle window, uint64_t kind);

private:
    struct ListenerNode {
        ActivationCallback callback = nullptr;
        void* context = nullptr;
        alignas(8) uint8_t boundData[16] = {};
        ListenerNode* previous = nullptr;
        ListenerNode* next = nullptr;
        bool preallocated = false;
    };
    static constexpr uint32_t kPreallocatedListeners = 8;
    ListenerNode m_listenerNodes[kPreallocatedListeners];
    ListenerNode* m_freeListeners = nullptr;
    ListenerNode* m_firstListener = nullptr;
    ListenerNode* m_lastListener = nullptr;
};

class PlatformApplication : public PlatformHost {
public:
    // A node of one of the three frame delegate lists: called once per tick after the game's
    // render-side update. The application owns the nodes added to it.
    class FrameDelegate {
    public:
        using Callback = void (*)(void* context, void* boundData);
        FrameDelegate() = default;
        FrameDelegate(Callback callback, void* context, const void* boundData, uint32_t size);
        FrameDelegate(const FrameDelegate&) = delete;
        FrameDelegate& operator=(const FrameDelegate&) = delete;
        virtual ~FrameDelegate();
        // Stores the callback, its context and up to 16 bytes of bound data.
        void Bind(Callback callback, void* context, const void* boundData, uint32_t size);
        virtual void Invoke();
        virtual bool IsBound() const { return m_context != nullptr; }
        // Clears the binding and unlinks the node.
        virtual void Reset();
        void Unlink();

    private:
        friend class PlatformApplication;
        Callback m_callback = nullptr;
        void* m_context = nullptr;
        alignas(8) uint8_t m_boundData[16] = {};
        FrameDelegate* m_previous = nullptr;
        FrameDelegate* m_next = nullptr;
    };
    static constexpr uint32_t kFrameDelegateLists = 3;

    PlatformApplication();
    ~PlatformApplication() override;

    // Runs the start-up steps, then requires IsReady (else 0x96040006).
    virtual Result Initialize(const StartupOptions& options);
    // Destroys every frame delegate, then runs the shutdown steps; returns the exit result.
    virtual Result Shutdown();
    // Forwards to the game's stop operation.
    virtual void Stop(uint64_t a, uint64_t b, uint64_t c);
    virtual bool IsReady() const { return true; }

    // One frame; false once quit was requested.
    bool Tick();

    // Takes ownership of `node` (allocated with new) and appends it to list `list` (0 to 2).
    void AddFrameDelegate(uint32_t list, FrameDelegate* node);

    void RegisterWindow(host::WindowHandle window);
    void UnregisterWindow(host::WindowHandle window);
    void SetOverlayActive(bool active);
    Result OpenStorePage();

    void RequestQuit() { quitRequested = true; }

    // Installed by the memory and storage systems (see ServiceStatus.h); not owned.
    void SetMemoryStatusSource(MemoryStatusSource* source) { m_memoryStatus = source; }
    void SetStorageCacheSource(StorageCacheSource* source) { m_storageCache = source; }
    // True once the storage system runs in packed mode, where its thread trims the caches.
    bool StorageThreadRuns() const { return m_storageCache != nullptr && m_storageCache->IsPackedMode(); }
    // The active-window question of the tick (tests may answer it themselves).
    void SetActiveWindowQuery(host::WindowHandle (*query)()) { m_activeWindowQuery = query; }

    GameApplicationBase* game = nullptr;
    std::unique_ptr<DeltaTimer> frameTimer;
    uint64_t frameCounter = 0;
    // The general pool (normal priority, on the performance cores when there are any) and the
    // one-worker lowest-priority pool that runs the deferred releases; owned, made by
    // StartJobPools and stopped at shutdown.
    JobWorkerPool* generalPool = nullptr;
    JobWorkerPool* lowPriorityPool = nullptr;
    StartupOptions options;
    uint32_t value15 = 0;
    bool quitRequested = false;
    bool demoBuild = false;
    bool initialised = false;
    uint64_t mainThreadId = 0;

private:
    // The start-up steps, each a seam for the service that joins there.
    Result RunStartupSteps(const StartupOptions& options);
    Result RunProcessSetup();
    void OpenSplashWindow();
    Result StartLocale();
    Result CreateErrorBoxHost();
    void ComputeAffinityMasks();
    bool StartJobPools();
    void StartVideoSupport();
    Result CreateCompressionCodec();
    Result CreateStorageSystem();
    Result StartSaveManager();
    bool CreateGpuDeviceAndWindow();
    void ReleaseGpuBuffers();
    // Both shutdown steps of the device, then the worker holder (a failed device start-up).
    void DestroyGpuDevice();
    bool CreateSceneNodePool();
    Result StartStorageAndResources();
    Result CreateInputSystem();
    Result StartSoundServices();
    Result CreateTextTemplateEngine();
    Result StartOnlineServices();
    Result StartAchievementService();
    void PlaceMainThread();

    Result RunShutdownSteps();
    void DestroyFrameDelegates();

    void TickMemory();
    void TickStorefront();
    void TickFileCache();
    void TickAchievements();
    void TickActivation();

    FrameDelegate m_frameLists[kFrameDelegateLists];  // sentinels
    MemoryStatusSource* m_memoryStatus = nullptr;
    StorageCacheSource* m_storageCache = nullptr;
    host::WindowHandle (*m_activeWindowQuery)() = nullptr;
    GpuResource* m_vertexBuffer = nullptr;
    GpuResource* m_constantBuffer = nullptr;
    PadVibrationSoundPlayer* m_vibrationPlayer = nullptr;  // owned; the rumble mixer's sink
};

PlatformApplication* GetPlatformApplication();
