#pragma once
// GpuDeviceBase: the level of the GPU device that knows no graphics API. It holds the settings
// copied from the description, the frame-rate limits, the device state and frame counter, the
// main window with the list of windows waiting for their update, the frame callback lists and the
// device critical section. The default frame rate is the graphics API's to answer. Lives inside the
// one GpuDevice; main thread except where a member says otherwise.
#include "gpu/GpuCallbackList.h"
#include "gpu/GpuDisplayModes.h"
#include "gpu/Upscaler.h"
#include "host/sync/CriticalSection.h"
#include "host/window/WindowSystem.h"
#include "platform/core/RuntimeType.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class GameWindow;

// The device states the frame cycle moves through.
enum class GpuDeviceState : int32_t {
    kCreated = 0,    // after start-up or a recreation: the next frame end turns it into running
    kRunning = 1,
    kReleasing = 2,  // device objects are being released
    kRecreating3 = 3,
    kRecreating = 4,
};

class GpuDeviceBase : public TypedObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    GpuDeviceBase();
    ~GpuDeviceBase() override;
    GpuDeviceBase(const GpuDeviceBase&) = delete;
    GpuDeviceBase& operator=(const GpuDeviceBase&) = delete;

    // The frame rate a requested 0/0 limit stands for.
    virtual RefreshRate GetDefaultFrameRate() const = 0;

    // Queues a window for its update at the next frame end (once, however often it is reported).
    // Any thread.
    void AddPendingEvent(GameWindow* window);
    uint32_t PendingWindowCount();
    // GameWindow::Update for every pending window, in order; empties the list (the end-of-frame
    // step's).
    void UpdatePendingWindows();

    // The frame-rate limit the game asks for; the next frame end adopts it. 0 in either: no limit.
    void SetRequestedFrameRate(uint32_t numerator, uint32_t denominator);
    // The active frame-rate limit (numerator, denominator).
    uint32_t GetFrameRateNumerator() const { return m_frameRate[0]; }
    uint32_t GetFrameRateDenominator() const { return m_frameRate[1]; }

    GpuDeviceState GetDeviceState() const { return m_deviceState; }
    // Asks the next frame end to release and recreate the device objects.
    void RequestReset() { m_resetRequested = 1; }
    bool IsResetRequested() const { return m_resetRequested != 0; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    // The packed default sampler word; bits 10-19 hold the texture LOD bias in steps of 1/32.
    // Written by the renderer on the main thread while render workers translate the last frame
    // with the word they read: atomic.
    uint32_t GetSamplerSetting() const { return m_samplerSetting.load(std::memory_order_relaxed); }
    void SetSamplerSetting(uint32_t word) { m_samplerSetting.store(word, std::memory_order_relaxed); }
    uint8_t GetGraphicsApi() const { return m_graphicsApi; }
    uint32_t GetRenderWorkerCount() const { return m_renderWorkerCount; }
    uint32_t GetRecorderCount() const { return m_recorderCount; }
    host::WindowHandle GetWindowHandle() const { return m_window; }
    GameWindow* GetMainWindow() const { return m_mainWindow; }
    // Whether the factory lets presents without a sync interval tear.
    bool IsTearingSupported() const { return m_tearingSupported != 0; }

    // The callback lists the frame runs; guarded by the device critical section.
    GpuCallbackList& MidFrameCallbacks() { return m_midFrameCallbacks; }
    GpuCallbackList& EndOfFrameCallbacks() { return m_endOfFrameCallbacks; }
    GpuCallbackList& ResizeListeners() { return m_resizeListeners; }
    host::CriticalSection& CriticalSection() { return m_criticalSection; }

    // The frame slot per-frame resources are indexed by (5 until the first frame has ended) and
    // the slot the next frame takes; both 0 to 5.
    static uint32_t CurrentFrameSlot() { return s_currentFrameSlot; }
    static uint32_t NextFrameSlot() { return s_nextFrameSlot; }

    // The upscaler slots, one per kind (GpuDeviceBase_upscalers.cpp). Main thread.
    Upscaler* GetUpscaler(uint32_t kind) const;
    // Puts an upscaler in its kind's slot; one already there is destroyed first.
    void SetUpscaler(uint32_t kind, std::unique_ptr<Upscaler> upscaler);
    // Shuts the slot's upscaler down and destroys it; an empty slot stays empty.
    void DestroyUpscaler(uint32_t kind);
    // The kinds that upscale (always kind 0 and the bits passed in), that generate frames and that
    // offer the third feature, from the capabilities of the present slots.
    void UpdateUpscalerCapabilities(uint32_t firstMask);
    uint32_t GetUpscalingMask() const { return m_upscalingMask; }
    uint32_t GetFrameGenerationMask() const { return m_frameGenerationMask; }
    uint32_t GetThirdFeatureMask() const { return m_thirdFeatureMask; }
    // The kind whose upscaling the frames use (0 native, 1 the built-in scaling pass, 2 to 5 the
    // slots' objects).
    uint32_t AppliedUpscalerKind() const { return m_appliedUpscalerKind; }
    void SetAppliedUpscalerKind(uint32_t kind) { m_appliedUpscalerKind = kind; }
    // The render size for a quality type and output size: the built-in pass answers itself
    // (native size for type 0; else the output x 10 / 13, 15, 20 or 30 for types 1, 2, 4 and 5,
    // / 17 for the others, between half the output and the output, sharpness 0.8); another kind
    // asks its object when it supports the type (or the type is automatic). False when nothing
    // answers.
    bool GetUpscalerSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                             int32_t outputHeight) const;

    // The player's upscaler choice the frame steps apply: the selected kind, the latency mode
    // (0 off, 1 on, 2 on with boost), frame generation and its hold, the quality type, the
    // sharpness and the output size.
    struct UpscalerChoice {
        uint32_t selectedKind = 0;
        uint8_t latencyMode = 0;
        uint8_t frameGeneration = 0;
        uint8_t frameGenerationHold = 0;
        uint8_t quality = kUpscalerQualityAutomatic;
        float sharpness = 0.0f;
        int32_t outputWidth = 1920;
        int32_t outputHeight = 1080;
        // Set when the selection changed and the renderer has not applied it yet.
        uint8_t modeChangePending = 0;
    };
    UpscalerChoice& GetUpscalerChoice() { return m_upscalerChoice; }
    const UpscalerChoice& GetUpscalerChoice() const { return m_upscalerChoice; }
    // Frame step: the choice becomes the slots' feature requests and settings, and the selected
    // kind the applied one. Slot 2 (the frame-generation framework) asks for low latency.
    void ApplyUpscalerSettings();
    // Frame step after the device state is stored: each slot acquires and releases features as
    // requested, disables the unreferenced ones, enables the referenced ones and begins its frame.
    void UpdateUpscalers();

protected:
    // The active limit becomes the requested one; a requested 0/0 stands for the default rate.
    void AdoptRequestedFrameRate();
    void ResetFrameSlots();
    void AdvanceFrameSlots();

    float m_scale = 1.0f;
    uint8_t m_vsync = 1;
    uint32_t m_requestedFrameRate[2] = {};
    uint32_t m_frameRate[2] = {};
    int64_t m_lastPacedTime = 0;  // clock units
    uint32_t m_windowSize[2] = {};
    uint8_t m_parallelTranslation = 1;
    uint32_t m_recorderCount = 0;
    uint8_t m_graphicsApi = 0;
    std::atomic<uint32_t> m_samplerSetting{0};
    GpuDeviceState m_deviceState = GpuDeviceState::kCreated;
    uint8_t m_precompileOff = 0;
    uint8_t m_resetRequested = 0;
    uint8_t m_tearingSupported = 0;
    uint32_t m_frameCounter = 0;  // 31 bits
    uint32_t m_renderWorkerCount = 0;

    host::WindowHandle m_window = host::kNoWindow;
    GameWindow* m_mainWindow = nullptr;
    std::vector<GameWindow*> m_pendingWindows;
    GpuCallbackList m_midFrameCallbacks;
    GpuCallbackList m_endOfFrameCallbacks;
    GpuCallbackList m_resizeListeners{8};
    host::CriticalSection m_criticalSection;
    std::unique_ptr<Upscaler> m_upscalers[Upscaler::kSlotCount];
    uint32_t m_upscalingMask = 1;
    uint32_t m_frameGenerationMask = 0;
    uint32_t m_thirdFeatureMask = 0;
    uint32_t m_appliedUpscalerKind = 0;
    UpscalerChoice m_upscalerChoice;

private:
    static inline uint32_t s_currentFrameSlot = 5;
    static inline uint32_t s_nextFrameSlot = 0;
};
