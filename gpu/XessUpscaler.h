#pragma once
// XessUpscaler: slot 4's upscaler, the upscaling library. One feature (index 0, upscaling): its
// context exists while the feature is enabled and is initialised again whenever the output size,
// the depth direction, the quality setting or the mask input changes (a failed initialisation
// is retried next frame). Made after the native device; main thread except Evaluate.
#include "gpu/Upscaler.h"
#include "gpu/UpscalerLibrary.h"
#include "host/upscale/XessApi.h"

namespace host::gpu {
class Device;
}  // namespace host::gpu

class XessUpscaler final : public Upscaler {
public:
    static constexpr uint32_t kKind = 4;
    static constexpr uint32_t kSupportedQualities = 0x7F;
    static constexpr uint32_t kInitDepthInverted = 0x02;
    static constexpr uint32_t kInitMaskInput = 0x08;

    XessUpscaler();
    ~XessUpscaler() override;

    // Loads the library for graphics API `graphicsApi` (only 2 works) over `device`; versions
    // from 1.3 on take no mask input and an exposure scale of 0.1. False when it cannot.
    bool Initialize(uint8_t graphicsApi, host::gpu::Device* device);

    void Shutdown() override;
    void BeginFrame(bool changed, const UpscalerSettings& applied) override;
    bool Evaluate(const UpscaleInputs& inputs) override;
    bool GetOptimalSettings(UpscalerOptimalSettings* out, uint8_t quality, int32_t outputWidth,
                            int32_t outputHeight) override;
    bool AcquireFeature(uint32_t index) override;
    void ReleaseFeature(uint32_t index) override;
    bool EnableFeature(uint32_t index) override;
    void DisableFeature(uint32_t index) override;

    bool UsesMaskInput() const { return m_maskInput != 0; }
    float ExposureScale() const { return m_exposureScale; }
    bool NeedsInitialisation() const { return m_needsInitialisation != 0; }
    // Test seam: whether the mask is an input (a change is initialised next frame).
    void SetMaskInput(bool used) { m_maskInput = used ? 1 : 0; }

private:
    UpscalerLibrary m_library;
    host::upscale::xess::GetVersionFn m_getVersion = nullptr;
    host::upscale::xess::CreateContextFn m_createContext = nullptr;
    host::upscale::xess::IsOptimalDriverFn m_isOptimalDriver = nullptr;
    host::upscale::xess::InitFn m_init = nullptr;
    host::upscale::xess::GetOptimalInputResolutionFn m_getOptimal = nullptr;
    host::upscale::xess::SetVelocityScaleFn m_setVelocityScale = nullptr;
    host::upscale::xess::ExecuteFn m_execute = nullptr;
    host::upscale::xess::DestroyContextFn m_destroyContext = nullptr;

    host::gpu::Device* m_device = nullptr;
    uint8_t m_needsInitialisation = 0;
    uint8_t m_maskInput = 1;
    float m_exposureScale = 1.0f;
    int32_t m_initialisedSize[2] = {};
    uint32_t m_initialisedQuality = 0;
    uint32_t m_initFlags = 0;
    host::upscale::xess::Context m_context = 0;
};
