#pragma once
// The frame-generation framework library ("sl.interposer.dll"): the records and entry points the
// program uses, in our own form. Features: 0 upscaling (DLSS), 1000 frame generation (DLSS-G),
// 3 low latency (Reflex). Results: 0 success, anything else a failure. Frame tokens are frame
// numbers; viewport handles are numbers. Native interfaces: the proxies the library makes
// (factory, device) answer the host objects behind them through slGetNativeInterface.
#include <cstdint>

namespace host::upscale::sl {

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrorNotInitialized = 1;
constexpr Result kErrorFeatureMissing = 2;
constexpr Result kErrorInvalidParameter = 3;

constexpr uint32_t kFeatureDlss = 0;
constexpr uint32_t kFeatureReflex = 3;
constexpr uint32_t kFeatureFrameGeneration = 1000;
constexpr uint32_t kRenderApiD3D12 = 1;
constexpr uint64_t kSdkVersion = 0x000200020001FEDCull;

struct Preferences {
    const uint32_t* features = nullptr;
    uint32_t featureCount = 0;
    uint32_t flags = 0;
    uint32_t renderApi = 0;
    uint32_t applicationValue = 0;
};

struct AdapterInfo {
    uint64_t luid = 0;
};

// Modes: 0 off, 1 maximum performance, 2 balanced, 3 maximum quality, 4 ultra performance,
// 5 ultra quality, 6 anti-aliasing only.
struct DlssOptions {
    uint32_t mode = 0;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    float sharpness = 0.0f;
    float preExposure = 1.0f;
    float exposureScale = 1.0f;
    bool hdrColor = false;
    bool autoExposure = false;
    // Presets by mode: native anti-aliasing, quality, balanced, performance, ultra performance,
    // ultra quality.
    uint32_t presets[6] = {};
};

struct DlssOptimalSettings {
    uint32_t optimalWidth = 0;
    uint32_t optimalHeight = 0;
    float optimalSharpness = 0.0f;
    uint32_t minimumWidth = 0;
    uint32_t minimumHeight = 0;
    uint32_t maximumWidth = 0;
    uint32_t maximumHeight = 0;
};

struct FrameGenerationOptions {
    uint32_t mode = 0;  // 0 off, 1 on
    uint32_t framesToGenerate = 0;
    uint32_t flags = 0;
    uint32_t dynamicWidth = 0;
    uint32_t dynamicHeight = 0;
};

struct FrameGenerationState {
    uint32_t status = 0;
    uint32_t minimumSize = 0;
    uint64_t estimatedVramBytes = 0;
};

struct LatencyOptions {
    uint32_t mode = 0;  // 0 off, 1 on, 2 on with boost
    uint32_t frameLimitMicroseconds = 0;
};

// The stamps of one finished frame, in microseconds.
struct LatencyReport {
    uint64_t frame = 0;
    uint64_t simulationStart = 0, simulationEnd = 0;
    uint64_t submitStart = 0, submitEnd = 0;
    uint64_t presentStart = 0, presentEnd = 0;
    uint64_t driverStart = 0, driverEnd = 0;
    uint64_t gpuRenderStart = 0, gpuRenderEnd = 0;
};

struct LatencyState {
    bool lowLatencyAvailable = false;
    bool reportAvailable = false;
    bool flashIndicatorDriverControlled = false;
    uint32_t pingMessage = 0;
    LatencyReport report;
};

// Markers: 0 simulation start, 1 simulation end, 2 render submit start, 3 render submit end,
// 4 present start, 5 present end, 6 input sample, 7 trigger flash, 8 latency ping.
enum LatencyMarker : uint32_t {
    kMarkerSimulationStart = 0,
    kMarkerSimulationEnd = 1,
    kMarkerSubmitStart = 2,
    kMarkerSubmitEnd = 3,
    kMarkerPresentStart = 4,
    kMarkerPresentEnd = 5,
    kMarkerInputSample = 6,
    kMarkerTriggerFlash = 7,
    kMarkerPing = 8,
};

struct Constants {
    float cameraToClip[16] = {};
    float clipToCamera[16] = {};
    float clipToPreviousClip[16] = {};
    float jitterOffset[2] = {};
    float motionVectorScale[2] = {};
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float verticalFieldOfView = 0.0f;
    float aspectRatio = 0.0f;
    float position[3] = {};
    float up[3] = {};
    float right[3] = {};
    float forward[3] = {};
    bool depthInverted = false;
    bool reset = false;
};

// Buffer types: 0 depth, 1 motion vectors, 2 colour without the interface, 3 scaling input
// colour, 4 scaling output colour, 36 and 37 the two optional inputs.
struct ResourceTag {
    void* resource = nullptr;  // host::gpu::Resource, null: none
    uint32_t bufferType = 0;
    uint32_t lifetime = 0;     // 1: valid until evaluation
    uint32_t width = 0;        // the extent in use (0: the whole resource)
    uint32_t height = 0;
};

using InitFn = Result (*)(const Preferences& preferences, uint64_t sdkVersion);
using ShutdownFn = Result (*)();
using IsFeatureSupportedFn = Result (*)(uint32_t feature, const AdapterInfo& adapter);
using IsFeatureLoadedFn = Result (*)(uint32_t feature, bool* loaded);
using SetFeatureLoadedFn = Result (*)(uint32_t feature, bool loaded);
using EvaluateFeatureFn = Result (*)(uint32_t feature, uint32_t frameToken, uint32_t viewport, uint32_t inputCount,
                                     void* commandList);
using AllocateResourcesFn = Result (*)(void* commandList, uint32_t feature, uint32_t viewport);
using FreeResourcesFn = Result (*)(uint32_t feature, uint32_t viewport);
using SetTagFn = Result (*)(uint32_t viewport, const ResourceTag* tags, uint32_t count, void* commandList);
using GetFeatureRequirementsFn = Result (*)(uint32_t feature, uint32_t* flags);
using GetFeatureVersionFn = Result (*)(uint32_t feature, uint64_t* version);
using UpgradeInterfaceFn = Result (*)(void** object);
using SetConstantsFn = Result (*)(const Constants& constants, uint32_t frameToken, uint32_t viewport);
using GetNativeInterfaceFn = Result (*)(void* proxy, void** native);
using GetFeatureFunctionFn = Result (*)(uint32_t feature, const char* name, void** function);
using GetNewFrameTokenFn = Result (*)(uint32_t* token);
using SetD3DDeviceFn = Result (*)(void* nativeDevice);
// Proxies: a factory over the host factory, a device over a new host device on the adapter.
using CreateFactoryFn = Result (*)(uint32_t flags, void** factory);
using CreateDeviceFn = Result (*)(void* adapter, uint32_t featureLevel, void** device);

// The feature functions fetched by name.
using DlssSetOptionsFn = Result (*)(uint32_t viewport, const DlssOptions& options);
using DlssGetOptimalSettingsFn = Result (*)(const DlssOptions& options, DlssOptimalSettings* settings);
using FrameGenerationSetOptionsFn = Result (*)(uint32_t viewport, const FrameGenerationOptions& options);
using FrameGenerationGetStateFn = Result (*)(uint32_t viewport, FrameGenerationState* state,
                                             const FrameGenerationOptions* options);
using ReflexSetMarkerFn = Result (*)(uint32_t marker, uint32_t frameToken);
using ReflexSetOptionsFn = Result (*)(const LatencyOptions& options);
using ReflexGetStateFn = Result (*)(LatencyState* state);
using ReflexSleepFn = Result (*)(uint32_t frameToken);

// Releases a proxy the library made (the host object behind it keeps its own references).
void ReleaseProxy(void* proxy);

}  // namespace host::upscale::sl
