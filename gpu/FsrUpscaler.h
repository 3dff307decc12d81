#pragma once
// FsrUpscaler: slot 5's upscaler, the effects library's upscaling and frame generation. Feature
// indices: 0 shared by both, 1 upscaling, 2 frame generation; the device's request bit 0 counts
// features 0 and 1, bit 1 features 0 and 2. The library's contexts live from their creation in
// BeginFrame to any change of configuration or features; frame generation presents through a
// swap chain of the library's that the main window makes through CreateFrameGenerationSwapChain.
// Made after the native device; main thread except Evaluate (a render worker).
#include "gpu/Upscaler.h"
#include "gpu/UpscalerLibrary.h"
#include "host/upscale/FsrApi.h"

namespace host::gpu {
class Device;
}  // namespace host::gpu

class FsrUpscaler final : public Upscaler {
public:
    static constexpr uint32_t kKind = 5;
    static constexpr uint32_t kSupportedQualities = 0x3D;

    FsrUpscaler();
    ~FsrUpscaler() override;

    // Loads the library for graphics API `graphicsApi` (only 2 works) over `device`; false after
    // Shutdown when it cannot.
    bool Initialize(uint8_t graphicsApi, host::gpu::Device* device);

    void Shutdown() override;
    void BeginFrame(bool changed, const UpscalerSettings& applied) override;
    bool Evaluate(const UpscaleInputs& inputs) override;
    bool PrepareHudlessColor(void* resource, uint32_t* requiredState) override;
    bool GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                            int32_t outputHeight) override;
    bool AcquireFeature(uint32_t index) override;
    void ReleaseFeature(uint32_t index) override;
    bool EnableFeature(uint32_t index) override;
    void DisableFeature(uint32_t index) override;
    bool GetWorkTextureSize(int32_t* width, int32_t* height) override;
    host::gpu::SwapChain* CreateFrameGenerationSwapChain(host::gpu::SwapChain* swapChain) override;
    void OnSwapChainReleased() override;

    bool IsCreated() const { return m_created != 0; }
    bool SwapChainWanted() const { return m_swapChainWanted != 0; }
    float FrameTimeMs() const { return m_frameTimeMs; }
    uint64_t FrameCounter() const { return m_configuration.frameId; }

private:
    bool UpscalingEnabled() const { return (m_enabledFeatures & 0x02) != 0; }
    bool FrameGenerationEnabled() const { return (m_enabledFeatures & 0x04) != 0; }
    bool CreateContexts(const UpscalerSettings& settings);
    void DestroyContexts();
    // Lets the main window make its swap chain again (with or without frame generation).
    void RemakeSwapChain(bool waitIdle);
    void ConfigureEmptySwapChainUi();
    static host::upscale::fsr::Result RunFrameGeneration(const host::upscale::fsr::DispatchFrameGeneration& dispatch,
                                                         void* self);

    UpscalerLibrary m_library;
    host::upscale::fsr::CreateContextFn m_createContext = nullptr;
    host::upscale::fsr::ConfigureFn m_configure = nullptr;
    host::upscale::fsr::DispatchFn m_dispatch = nullptr;
    host::upscale::fsr::QueryFn m_query = nullptr;
    host::upscale::fsr::DestroyContextFn m_destroyContext = nullptr;

    uint8_t m_swapChainWanted = 0;
    float m_frameTimeMs = 0.0f;
    int64_t m_lastStamp = 0;
    host::gpu::Device* m_device = nullptr;
    host::upscale::fsr::Context m_upscaleContext = 0;
    host::upscale::fsr::Context m_frameGenerationContext = 0;
    host::upscale::fsr::Context m_swapChainContext = 0;
    uint8_t m_created = 0;
    host::upscale::fsr::CreateUpscale m_upscaleCreation;
    host::upscale::fsr::CreateFrameGeneration m_frameGenerationCreation;
    host::upscale::fsr::ConfigureFrameGeneration m_configuration;
    uint32_t m_windowSize[2] = {};
    host::gpu::SwapChain* m_swapChain = nullptr;      // the library's, while the window has it
    host::gpu::SwapChain* m_seenSwapChain = nullptr;  // at context creation
};
