#pragma once
// The upscaling library ("libxess.dll"): the records and entry points the program uses, in our
// own form. Contexts are opaque handles (0 = none). Results: 0 success.
#include <cstdint>

namespace host::upscale::xess {

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrorInvalidArgument = 1;
constexpr Result kErrorUninitialized = 2;

using Context = uint64_t;

struct Version {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t patch = 0;
};

// Quality settings: 100 ultra performance, 101 performance, 102 balanced, 103 quality, 104 ultra
// quality, 105 ultra quality plus, 106 anti-aliasing.
// Initialisation flags: 0x02 inverted depth, 0x08 the responsive-pixel mask is an input.
struct InitParams {
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    uint32_t qualitySetting = 0;
    uint32_t initFlags = 0;
};

struct ExecuteParams {
    void* color = nullptr;          // host::gpu::Resource
    void* motionVectors = nullptr;
    void* depth = nullptr;
    void* output = nullptr;
    void* responsiveMask = nullptr;  // only with the mask input
    float jitterOffset[2] = {};
    float exposureScale = 1.0f;
    bool reset = false;
    uint32_t inputWidth = 0;
    uint32_t inputHeight = 0;
};

using GetVersionFn = Result (*)(Version* version);
using CreateContextFn = Result (*)(void* device, Context* context);
using IsOptimalDriverFn = Result (*)(Context context);
using InitFn = Result (*)(Context context, const InitParams& params);
using GetOptimalInputResolutionFn = Result (*)(Context context, uint32_t outputWidth, uint32_t outputHeight,
                                               uint32_t qualitySetting, uint32_t optimal[2], uint32_t minimum[2],
                                               uint32_t maximum[2]);
using SetVelocityScaleFn = Result (*)(Context context, float x, float y);
using ExecuteFn = Result (*)(Context context, void* commandList, const ExecuteParams& params);
using DestroyContextFn = Result (*)(Context context);

}  // namespace host::upscale::xess
