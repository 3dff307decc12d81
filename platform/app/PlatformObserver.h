#pragma once
// Watches the platform application's start-up and shutdown steps as they begin. For tests and
// diagnostics; the platform runs without one. Main thread only.
#include <cstdint>

enum class StartupStep : uint8_t {
    kCopyOptions = 1,
    kResultLog,
    kFrameTimer,
    kProcessSetup,
    kSplashWindow,
    kLocale,
    kErrorBoxHost,
    kAffinityMasks,
    kJobPools,
    kVideoSupport,
    kCompressionCodec,
    kStorageSystem,
    kSaveManager,
    kGpuDevice,
    kSceneNodePool,
    kStorageAndResources,
    kInputSystem,
    kSound,
    kTextTemplateEngine,
    kOnlineServices,
    kAchievementService,
    kGameInitialize,
    kMainThreadPlacement,
    kFinish,
};

enum class ShutdownStep : uint8_t {
    kPageManagerThread = 1,
    kGame,
    kOnlineServices,
    kGameServices,  // text templates, pad vibration, sound, input, save manager
    kStorageThread,
    kResourceManager,
    kGpuDevice,
    kStorageSystem,
    kVideoSupport,
    kDeferredReleaseQueue,
    kJobPools,
    kErrorBoxAndLocale,
    kStorefront,
    kProcess,
    kResultLog,
};

class PlatformObserver {
public:
    virtual ~PlatformObserver() = default;
    virtual void OnStartupStep(StartupStep) {}
    virtual void OnShutdownStep(ShutdownStep) {}
};

// Installs the observer of every later start-up and shutdown (null: none).
void SetPlatformObserver(PlatformObserver* observer);
PlatformObserver* GetPlatformObserver();
