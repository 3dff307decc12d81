#pragma once
// The upscaling and frame-generation effects library ("amd_fidelityfx_dx12.dll"): the records
// and five entry points the program uses, in our own form. Every description starts with its
// type; contexts are opaque handles (0 = none). Results: 0 success.
#include <cstdint>

namespace host::gpu {
class CommandQueue;
class Factory;
class SwapChain;
struct SwapChainDesc1;
struct SwapChainFullscreenDesc;
}  // namespace host::gpu

namespace host::upscale::fsr {

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrorInvalidArgument = 1;
constexpr Result kErrorCreateFailed = 2;

using Context = uint64_t;

enum class DescType : uint32_t {
    kCreateUpscale = 1,
    kCreateFrameGeneration = 2,
    kCreateSwapChainForWindow = 3,
    kConfigureFrameGeneration = 10,
    kConfigureSwapChainUi = 11,
    kDispatchUpscale = 20,
    kDispatchFrameGenerationPrepare = 21,
    kDispatchFrameGeneration = 22,
    kQueryRenderResolution = 30,
};

// Quality modes: 0 native anti-aliasing, 1 quality, 2 balanced, 3 performance, 4 ultra performance.
struct QueryRenderResolution {
    DescType type = DescType::kQueryRenderResolution;
    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    uint32_t qualityMode = 0;
    uint32_t* renderWidth = nullptr;
    uint32_t* renderHeight = nullptr;
};

struct CreateUpscale {
    DescType type = DescType::kCreateUpscale;
    uint32_t flags = 0;
    uint32_t maxRenderWidth = 0, maxRenderHeight = 0;
    uint32_t maxUpscaleWidth = 0, maxUpscaleHeight = 0;
    void* device = nullptr;  // host::gpu::Device
};

struct CreateFrameGeneration {
    DescType type = DescType::kCreateFrameGeneration;
    uint32_t flags = 0;
    uint32_t displayWidth = 0, displayHeight = 0;
    uint32_t maxRenderWidth = 0, maxRenderHeight = 0;
    uint32_t backBufferFormat = 0;
    void* device = nullptr;
};

// Makes the swap chain that presents generated frames; answers it in `*swapChain`.
struct CreateSwapChainForWindow {
    DescType type = DescType::kCreateSwapChainForWindow;
    uintptr_t window = 0;
    const host::gpu::SwapChainDesc1* desc = nullptr;
    const host::gpu::SwapChainFullscreenDesc* fullscreenDesc = nullptr;
    const host::gpu::Factory* factory = nullptr;
    host::gpu::CommandQueue* queue = nullptr;
    host::gpu::SwapChain** swapChain = nullptr;
};

struct Rectangle {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The present callback runs a frame-generation dispatch the library hands it.
struct DispatchFrameGeneration;
using PresentCallback = Result (*)(const DispatchFrameGeneration& dispatch, void* context);

struct ConfigureFrameGeneration {
    DescType type = DescType::kConfigureFrameGeneration;
    bool enabled = false;
    void* userInterfaceColor = nullptr;  // host::gpu::Resource
    Rectangle rectangle;
    uint64_t frameId = 0;
    PresentCallback presentCallback = nullptr;
    void* presentCallbackContext = nullptr;
    host::gpu::SwapChain* swapChain = nullptr;
};

// Null resource: the swap chain composes no interface.
struct ConfigureSwapChainUi {
    DescType type = DescType::kConfigureSwapChainUi;
    void* userInterfaceResource = nullptr;
};

struct DispatchUpscale {
    DescType type = DescType::kDispatchUpscale;
    void* commandList = nullptr;  // host::gpu::CommandList
    void* color = nullptr;
    void* depth = nullptr;
    void* motionVectors = nullptr;
    void* exposure = nullptr;
    void* reactive = nullptr;
    void* transparencyAndComposition = nullptr;
    void* output = nullptr;
    float jitterOffset[2] = {};
    float motionVectorScale[2] = {};
    uint32_t renderWidth = 0, renderHeight = 0;
    uint32_t upscaleWidth = 0, upscaleHeight = 0;
    bool enableSharpening = false;
    float sharpness = 0.0f;
    float frameTimeDeltaMs = 0.0f;
    float preExposure = 1.0f;
    bool reset = false;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
    float verticalFieldOfView = 0.0f;
    float viewSpaceToMetersFactor = 1.0f;
};

struct DispatchFrameGenerationPrepare {
    DescType type = DescType::kDispatchFrameGenerationPrepare;
    void* commandList = nullptr;
    void* depth = nullptr;
    void* motionVectors = nullptr;
    uint64_t frameId = 0;
    float jitterOffset[2] = {};
    float motionVectorScale[2] = {};
    uint32_t renderWidth = 0, renderHeight = 0;
    float frameTimeDeltaMs = 0.0f;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
    float verticalFieldOfView = 0.0f;
};

struct DispatchFrameGeneration {
    DescType type = DescType::kDispatchFrameGeneration;
    void* commandList = nullptr;
    void* presentColor = nullptr;
    void* output = nullptr;
    uint64_t frameId = 0;
};

// `desc` points at one of the records above, by its type.
using CreateContextFn = Result (*)(Context* context, const void* desc);
using DestroyContextFn = Result (*)(Context* context);
using ConfigureFn = Result (*)(Context* context, const void* desc);
using QueryFn = Result (*)(Context* context, void* desc);
using DispatchFn = Result (*)(Context* context, const void* desc);

}  // namespace host::upscale::fsr
