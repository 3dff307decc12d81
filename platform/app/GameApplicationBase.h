#pragma once
// The operations the platform calls on the game's application object. The game (which sits
// above the platform) derives its GameApplication from this; the platform never sees more.
// All operations run on the main thread.
#include "platform/core/Result.h"

#include <cstdint>

struct GpuDeviceDesc;
struct SceneNodePoolParameters;
struct CrashRecord;
struct RendererSettings;

class GameApplicationBase {
public:
    virtual ~GameApplicationBase() = default;

    // Builds the game loop and the world systems; a negative code ends the start-up.
    virtual Result Initialize() = 0;
    // Called before the platform application exists; answers 0.
    virtual Result Prepare() { return kResultOk; }
    // Completes the window description from the saved configuration and the start-up options.
    virtual void ReadStartupConfig(GpuDeviceDesc& description) = 0;
    // Offered the scene-node pool parameters before the pool is created.
    virtual void ConfigureSceneNodePool(SceneNodePoolParameters&) {}
    virtual void Shutdown() = 0;
    virtual void PreUpdate() {}
    // The game frame.
    virtual void Update() = 0;
    virtual void RenderUpdate() {}
    // Starts the game's orderly stop; the arguments are passed through unchanged.
    virtual void Stop(uint64_t, uint64_t, uint64_t) {}
    // True while the game still has work to finish before the process may end.
    virtual bool IsBusy() { return false; }
    // The storefront overlay was shown or hidden.
    virtual void OnOverlayChanged(uint64_t, bool /*overlayActive*/, uint64_t) {}
    // Writes the game's own sections into a crash record.
    virtual void WriteCrashReport(CrashRecord*) {}
    // Offered the renderer's start-up settings (filled with their defaults) before the renderer
    // starts, by the graphics module that wraps the game.
    virtual void ConfigureRenderer(RendererSettings&) {}

    // Start-up data the entry point hands over.
    void* instanceHandle = nullptr;
    void* previousInstanceHandle = nullptr;
    const char* commandLine = "";
    int32_t showCommand = 1;
    int32_t splashBitmapId = 107;
};
