#pragma once
// StreamlineUpscaler: slot 2's upscaler, the frame-generation framework library with its three
// features: 0 upscaling (DLSS), 1 frame generation, 2 low latency (Reflex). The device makes it
// while it chooses an adapter of the vendor the library serves, before the factory exists; the
// factory and the native device are then made through the library's proxies. Main thread,
// except Evaluate and GetOptimalSettings, which a render worker may call (serialised by the
// object's lock).
#include "gpu/Upscaler.h"
#include "gpu/UpscalerLibrary.h"
#include "host/upscale/StreamlineApi.h"

#include <mutex>

namespace host::gpu {
class Adapter;
class Device;
class Factory;
}  // namespace host::gpu

// The latency figures of the last frame the library reported, in microseconds.
struct UpscalerLatencyFigures {
    uint64_t simulation = 0;
    uint64_t submit = 0;
    uint64_t present = 0;
    uint64_t driver = 0;
    uint64_t gpuRender = 0;
    uint64_t total = 0;
    uint64_t render = 0;
};

class StreamlineUpscaler final : public Upscaler {
public:
    static constexpr uint32_t kKind = 2;
    static constexpr uint32_t kVendorId = 0x10DE;
    static constexpr uint32_t kPreferenceFlags = 0x6D;
    static constexpr uint32_t kSupportedQualities = 0x3D;

    StreamlineUpscaler();
    ~StreamlineUpscaler() override;

    // Loads and starts the library for graphics API `graphicsApi` (only 2 works); false after
    // Shutdown when any step fails.
    bool Initialize(uint8_t graphicsApi, uint32_t applicationValue);
    // The factory made through the library (its proxy is kept); null when none could be made.
    host::gpu::Factory* CreateFactory();
    // Low latency off, then the proxy factory released.
    void ReleaseFactory();
    // A device made through the library on `adapter`, with one reference for the caller; the
    // library is handed it and asked which features the adapter supports. Null when none could
    // be made (the caller then makes its own).
    host::gpu::Device* CreateDevice(host::gpu::Adapter* adapter, uint32_t featureLevel);
    // The proxy device goes (the device itself lives on in its other references).
    void ReleaseDevice();
    // Capabilities from the features the adapter supports (0x08 always).
    void QuerySupport(uint64_t adapterLuid);

    // Builds the DLSS options for a quality type, output size and sharpness.
    static host::upscale::sl::DlssOptions MakeDlssOptions(uint8_t quality, int32_t outputWidth, int32_t outputHeight,
                                                          float sharpness);

    void Shutdown() override;
    void BeginFrame(bool changed, const UpscalerSettings& applied) override;
    bool Evaluate(const UpscaleInputs& inputs) override;
    bool PrepareHudlessColor(void* resource, uint32_t* requiredState) override;
    bool GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                            int32_t outputHeight) override;
    bool EnableFeature(uint32_t index) override;
    void DisableFeature(uint32_t index) override;
    void SetLatencyMarker(uint32_t marker, bool currentFrame) override;
    void OnWindowMessage(uint32_t message) override;

    uint32_t CurrentFrameToken() const { return m_currentToken; }
    uint32_t PreviousFrameToken() const { return m_previousToken; }
    bool FlashIndicatorDriverControlled() const { return m_flashIndicator != 0; }
    uint32_t LatencyPingMessage() const { return m_pingMessage; }
    const UpscalerLatencyFigures& LatencyFigures() const { return m_latency; }
    uint32_t FrameGenerationStatus() const { return m_frameGenerationStatus; }

private:
    struct Entries {
        host::upscale::sl::InitFn init = nullptr;
        host::upscale::sl::ShutdownFn shutdown = nullptr;
        host::upscale::sl::IsFeatureSupportedFn isFeatureSupported = nullptr;
        host::upscale::sl::IsFeatureLoadedFn isFeatureLoaded = nullptr;
        host::upscale::sl::SetFeatureLoadedFn setFeatureLoaded = nullptr;
        host::upscale::sl::EvaluateFeatureFn evaluateFeature = nullptr;
        host::upscale::sl::AllocateResourcesFn allocateResources = nullptr;
        host::upscale::sl::FreeResourcesFn freeResources = nullptr;
        host::upscale::sl::SetTagFn setTag = nullptr;
        host::upscale::sl::GetFeatureRequirementsFn getFeatureRequirements = nullptr;
        host::upscale::sl::GetFeatureVersionFn getFeatureVersion = nullptr;
        host::upscale::sl::UpgradeInterfaceFn upgradeInterface = nullptr;
        host::upscale::sl::SetConstantsFn setConstants = nullptr;
        host::upscale::sl::GetNativeInterfaceFn getNativeInterface = nullptr;
        host::upscale::sl::GetFeatureFunctionFn getFeatureFunction = nullptr;
        host::upscale::sl::GetNewFrameTokenFn getNewFrameToken = nullptr;
        host::upscale::sl::SetD3DDeviceFn setD3DDevice = nullptr;
        host::upscale::sl::CreateFactoryFn createFactory = nullptr;
        host::upscale::sl::CreateDeviceFn createDevice = nullptr;
    };
    struct FeatureFunctions {
        host::upscale::sl::DlssSetOptionsFn dlssSetOptions = nullptr;
        host::upscale::sl::DlssGetOptimalSettingsFn dlssGetOptimalSettings = nullptr;
        host::upscale::sl::FrameGenerationSetOptionsFn frameGenerationSetOptions = nullptr;
        host::upscale::sl::FrameGenerationGetStateFn frameGenerationGetState = nullptr;
        host::upscale::sl::ReflexSetMarkerFn reflexSetMarker = nullptr;
        host::upscale::sl::ReflexSetOptionsFn reflexSetOptions = nullptr;
        host::upscale::sl::ReflexGetStateFn reflexGetState = nullptr;
        host::upscale::sl::ReflexSleepFn reflexSleep = nullptr;
    };

    void ResolveEntries();
    void FetchFeatureFunctions();
    void SendLatencyOptions(bool on);
    void SetFeatureLoaded(uint32_t feature, bool loaded);
    // Frame generation changes the swap chain's presentation: the main window lets its swap
    // chain go around the change and makes it again.
    void ReloadAroundSwapChain(uint32_t feature, bool loaded);
    void UpdateLatency();

    UpscalerLibrary m_library;
    Entries m_entries;
    FeatureFunctions m_functions;
    bool m_functionsFetched = false;
    uint32_t m_currentToken = 0;
    uint32_t m_previousToken = 0;
    uint8_t m_flashIndicator = 0;
    int32_t m_outputSize[2] = {};
    uint32_t m_frameGenerationStatus = 0;
    uint32_t m_viewport = 0;
    void* m_proxyFactory = nullptr;
    void* m_proxyDevice = nullptr;
    UpscalerLatencyFigures m_latency;
    uint32_t m_pingMessage = 0;
    std::mutex m_lock;
};
