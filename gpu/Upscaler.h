#pragma once
// Upscaler: one of the device's upscaler slots (the vendor upscalers and the frame-generation
// framework; the built-in scaling pass has no object). The device owns each present slot and
// destroys it with Shutdown then delete. Capability bits: 0x01 upscaling, 0x02 frame
// generation, 0x04 low latency, 0x08 the third kind of feature.
//
// Features are numbered (0 upscaling, 1 frame generation, 2 low latency unless an upscaler gives
// the indices its own meaning). Each frame the device turns the request bits it wrote into
// AcquireFeature / ReleaseFeature calls, which move the features' reference counts, then
// disables the features no longer counted and enables the counted ones, then hands the settings
// to BeginFrame. Main thread, except GetOptimalSettings and Evaluate, which a render worker may
// call while translating.
#include <cstdint>

class GameWindow;
class GpuResource;
class GpuView;

namespace host::gpu {
class SwapChain;
}  // namespace host::gpu

// What an upscaler answers for a quality type and output size: the render size it wants, the
// range it accepts and its sharpness.
struct UpscalerOptimalSettings {
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t minimumWidth = 0;
    int32_t minimumHeight = 0;
    int32_t maximumWidth = 0;
    int32_t maximumHeight = 0;
    float sharpness = 0.0f;
};

// The player's quality choice: 0 native anti-aliasing, 1 ultra quality, 2 quality, 3 balanced,
// 4 performance, 5 ultra performance, 6 ultra quality plus, 255 automatic.
constexpr uint8_t kUpscalerQualityNative = 0;
constexpr uint8_t kUpscalerQualityAutomatic = 255;

// The settings an upscaler runs with; the device writes them, BeginFrame receives a copy.
struct UpscalerSettings {
    static constexpr uint8_t kDepthInverted = 0x01;
    static constexpr uint8_t kInfiniteFarPlane = 0x02;

    uint8_t quality = kUpscalerQualityAutomatic;
    uint8_t flags = 0;
    // Non-zero keeps frame generation loaded but stops generating.
    uint8_t frameGenerationHold = 0;
    float sharpness = 0.0f;
    int32_t outputWidth = 1920;
    int32_t outputHeight = 1080;

    bool operator==(const UpscalerSettings&) const = default;
};

// What the packet translator hands to Evaluate.
struct UpscaleInputs {
    void* commandList = nullptr;  // the native command list
    const UpscalerSettings* settings = nullptr;
    void* output = nullptr;
    void* color = nullptr;
    void* depth = nullptr;
    void* motionVectors = nullptr;
    void* optional[2] = {};
    const void* renderParameters = nullptr;
};

class Upscaler {
public:
    static constexpr uint32_t kSlotCount = 6;
    static constexpr uint32_t kFeatureCount = 8;
    static constexpr uint32_t kCapabilityUpscaling = 0x01;
    static constexpr uint32_t kCapabilityFrameGeneration = 0x02;
    static constexpr uint32_t kCapabilityLowLatency = 0x04;
    static constexpr uint32_t kCapabilityThird = 0x08;
    // The one graphics API the vendor upscalers work with.
    static constexpr uint8_t kGraphicsApiNative = 2;

    Upscaler(uint32_t kind, uint32_t capabilities) : m_kind(kind), m_capabilities(capabilities) {}
    virtual ~Upscaler();
    Upscaler(const Upscaler&) = delete;
    Upscaler& operator=(const Upscaler&) = delete;

    // Disables every enabled feature (the base part every override runs).
    virtual void Shutdown();
    // Once per frame after the features changed: `changed` when the settings differ from the
    // last frame's.
    virtual void BeginFrame(bool changed, const UpscalerSettings& applied) { (void)changed, (void)applied; }
    // Runs the upscale on a render worker; false when nothing ran.
    virtual bool Evaluate(const UpscaleInputs& inputs)
    {
        (void)inputs;
        return false;
    }
    // Prepares a colour texture without the interface as an input; answers the state it must be in.
    virtual bool PrepareHudlessColor(void* resource, uint32_t* requiredState)
    {
        (void)resource, (void)requiredState;
        return false;
    }
    // The quality types it offers, one bit per type (bit q for type q): all seven by default.
    virtual uint32_t SupportedQualityMask() const { return 0x7F; }
    // False when the upscaler has no settings for that quality type.
    virtual bool GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                                    int32_t outputHeight)
    {
        (void)out, (void)quality, (void)outputWidth, (void)outputHeight;
        return false;
    }
    // Reference counting of features by index: the base counts indices 0 to 2.
    virtual bool AcquireFeature(uint32_t index);
    virtual void ReleaseFeature(uint32_t index);
    // Loads or unloads a counted feature; false when it cannot be enabled.
    virtual bool EnableFeature(uint32_t index)
    {
        (void)index;
        return false;
    }
    virtual void DisableFeature(uint32_t index) { (void)index; }
    // The size of the work texture frame generation needs; false when none is needed.
    virtual bool GetWorkTextureSize(int32_t* width, int32_t* height)
    {
        *width = m_applied.outputWidth;
        *height = m_applied.outputHeight;
        return true;
    }

    // Latency markers around the frame's present (the frame-generation framework sends them;
    // others ignore them): `marker` with the previous frame's token, or the current one.
    virtual void SetLatencyMarker(uint32_t marker, bool currentFrame) { (void)marker, (void)currentFrame; }
    // A message of the main window before the window handles it (latency ping, flash trigger).
    virtual void OnWindowMessage(uint32_t message) { (void)message; }
    // The swap chain a window presents through once made: the given one, or one the upscaler
    // made in its place to present generated frames (the given one is then released).
    virtual host::gpu::SwapChain* CreateFrameGenerationSwapChain(host::gpu::SwapChain* swapChain) { return swapChain; }
    // The window let its swap chain go: whatever the upscaler made for it goes too.
    virtual void OnSwapChainReleased() {}
    // The second upscaler step (the UpscaleExternal packet): finishes its work on `commandList`
    // and answers the resource to copy to the target; null when it has nothing.
    virtual void* FinishExternal(void* commandList)
    {
        (void)commandList;
        return nullptr;
    }

    // Keeps the work texture (an 8-bit, or 10-bit with HDR output, render target of the size
    // GetWorkTextureSize answers) while `needed`, re-created when its size or the main window's
    // HDR state changes; released otherwise.
    void UpdateWorkTexture(bool needed);
    GpuResource* WorkTexture() const { return m_workTexture; }
    GpuView* WorkTextureView() const { return m_workView; }
    // The work texture's native resource (host::gpu::Resource); null without one.
    void* WorkTextureNative() const;
    int32_t WorkTextureWidth() const { return m_workWidth; }
    int32_t WorkTextureHeight() const { return m_workHeight; }

    uint32_t Kind() const { return m_kind; }
    // Bit n set: quality type n is supported.
    uint8_t SupportedQualities() const { return m_supportedQualities; }
    void SetSupportedQualities(uint8_t mask) { m_supportedQualities = mask; }
    uint32_t Capabilities() const { return m_capabilities; }
    uint8_t EnabledFeatures() const { return m_enabledFeatures; }
    uint8_t FeatureReferences(uint32_t index) const { return index < kFeatureCount ? m_featureReferences[index] : 0; }

    // The device's side of the features: what it asks for (bits 0 to 3) and what was acquired.
    uint8_t RequestedFeatures() const { return m_requestedFeatures; }
    void SetRequestedFeature(uint32_t bit, bool on)
    {
        m_requestedFeatures = static_cast<uint8_t>(on ? m_requestedFeatures | 1u << bit : m_requestedFeatures & ~(1u << bit));
    }
    uint8_t AcquiredFeatures() const { return m_acquiredFeatures; }
    // Low latency with boost (the device's latency mode 2).
    bool LatencyBoost() const { return m_latencyBoost != 0; }
    void SetLatencyBoost(bool on) { m_latencyBoost = on ? 1 : 0; }
    UpscalerSettings& Settings() { return m_settings; }
    const UpscalerSettings& AppliedSettings() const { return m_applied; }

    // The device's per-frame step for this slot (GpuDevice::UpdateUpscalers): the request bits
    // become acquires and releases, features without references are disabled.
    void UpdateAcquiredFeatures();
    // Its second part: counted features are enabled, the settings applied and BeginFrame run.
    void EnableCountedFeaturesAndBeginFrame();

protected:
    // Waits until the device's queues are idle (nothing without a native device).
    static void WaitForGpuIdle();
    // The device's main window; null without one.
    static GameWindow* MainWindow();
    // A size from the settings as the libraries take it (negative: 0).
    static uint32_t Unsigned(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0; }

    // Quality automatic, output 1920 x 1080, no work texture, settings flags cleared.
    void ResetBase();

    uint32_t m_kind;
    uint32_t m_capabilities;
    uint8_t m_supportedQualities = 0;
    uint8_t m_requestedFeatures = 0;
    uint8_t m_acquiredFeatures = 0;
    uint8_t m_appliedHdr = 0;
    uint8_t m_enabledFeatures = 0;
    uint8_t m_featureReferences[kFeatureCount] = {};
    UpscalerSettings m_settings;
    UpscalerSettings m_applied;
    GpuResource* m_workTexture = nullptr;
    GpuView* m_workView = nullptr;
    int32_t m_workWidth = -1;
    int32_t m_workHeight = -1;
    uint8_t m_workHdr = 0;
    uint8_t m_latencyBoost = 0;
};
