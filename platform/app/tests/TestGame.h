#pragma once
// A game application for the platform tests: records the calls it gets and can be told to
// quit, fail, stay busy or act inside its frame.
#include "gpu/GpuDevice.h"
#include "platform/app/GameApplicationBase.h"
#include "platform/app/PlatformApplication.h"
#include "platform/app/PlatformObserver.h"

#include <functional>
#include <string>
#include <vector>

class TestGame : public GameApplicationBase {
public:
    Result Initialize() override
    {
        calls.push_back("initialize");
        if (const PlatformApplication* application = GetPlatformApplication())
            seenOptions = application->options;
        return initializeResult;
    }
    Result Prepare() override
    {
        calls.push_back("prepare");
        return kResultOk;
    }
    // Frames as fast as the test runs them: no vertical blank waits and no frame-rate limit.
    void ReadStartupConfig(GpuDeviceDesc& description) override
    {
        calls.push_back("config");
        description.vsync = 0;
        description.frameRateNumerator = 0;
        if (hiddenWindow)
            description.windowStyle &= ~kWindowStyleVisible;
    }
    void Shutdown() override { calls.push_back("shutdown"); }
    // The game window is created without the visible style (shown later, as after a splash).
    bool hiddenWindow = false;
    void PreUpdate() override { ++preUpdates; }
    void Update() override
    {
        ++updates;
        if (onUpdate)
            onUpdate(*this);
        if (quitAfterUpdates != 0 && updates >= quitAfterUpdates)
            GetPlatformApplication()->RequestQuit();
    }
    void RenderUpdate() override { ++renderUpdates; }
    void Stop(uint64_t, uint64_t, uint64_t) override
    {
        calls.push_back("stop");
        stopped = true;
    }
    bool IsBusy() override
    {
        ++busyQueries;
        if (busyTicksAfterStop > 0) {
            --busyTicksAfterStop;
            return true;
        }
        return false;
    }
    void OnOverlayChanged(uint64_t, bool active, uint64_t) override { overlayNotices.push_back(active); }

    std::vector<std::string> calls;
    StartupOptions seenOptions;
    Result initializeResult = kResultOk;
    uint64_t quitAfterUpdates = 0;
    int busyTicksAfterStop = 0;
    int busyQueries = 0;
    uint64_t preUpdates = 0;
    uint64_t updates = 0;
    uint64_t renderUpdates = 0;
    bool stopped = false;
    std::vector<bool> overlayNotices;
    std::function<void(TestGame&)> onUpdate;
};

// Records the start-up and shutdown steps in order.
class StepRecorder : public PlatformObserver {
public:
    StepRecorder() { SetPlatformObserver(this); }
    ~StepRecorder() override { SetPlatformObserver(nullptr); }
    void OnStartupStep(StartupStep step) override { startup.push_back(step); }
    void OnShutdownStep(ShutdownStep step) override { shutdown.push_back(step); }
    std::vector<StartupStep> startup;
    std::vector<ShutdownStep> shutdown;
};
