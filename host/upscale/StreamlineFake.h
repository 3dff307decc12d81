#pragma once
// What the frame-generation framework stand-in answers and what it was last given, for tests.
// Its upscale scales the scaling input's tagged extent over the scaling output.
// The stand-in records each call in CallLog() with these values: slInit (flags, render API,
// application value, feature count), slIsFeatureSupported (feature, LUID), slSetFeatureLoaded
// (feature, loaded), slSetTag (viewport, count), slSetConstants (token, viewport, reset),
// slEvaluateFeature (feature, token, viewport), slGetNewFrameToken (token), slSetD3DDevice,
// slShutdown, slDLSSSetOptions (mode, width, height), slDLSSGetOptimalSettings (mode, width,
// height), slDLSSGSetOptions (mode, frames, flags), slDLSSGGetState (viewport),
// slReflexSetMarker (marker, token), slReflexSetOptions (mode, frame limit), slReflexGetState,
// slReflexSleep (token), CreateDXGIFactory2 (flags), D3D12CreateDevice (feature level).
#include "host/upscale/StreamlineApi.h"

#include <map>
#include <string>
#include <vector>

namespace host::upscale {

struct StreamlineFakeControl {
    // Answers.
    bool dlssSupported = true;
    bool frameGenerationSupported = true;
    bool reflexSupported = true;
    bool failInit = false;
    bool failFrameToken = false;
    bool failOptimalSettings = false;
    bool failNativeInterface = false;
    std::vector<std::string> missingFeatureFunctions;
    sl::LatencyState latency;
    sl::FrameGenerationState frameGenerationState;

    // What it was given.
    bool initialized = false;
    std::vector<uint32_t> initFeatures;
    uint64_t sdkVersion = 0;
    std::map<uint32_t, bool> loaded;
    uint32_t nextToken = 0;
    sl::DlssOptions dlssOptions;
    sl::FrameGenerationOptions frameGenerationOptions;
    sl::LatencyOptions latencyOptions;
    sl::Constants constants;
    std::vector<sl::ResourceTag> tags;
    void* nativeDevice = nullptr;
    uint32_t liveProxies = 0;
};

// The stand-in's state; ResetStreamlineFake puts back the defaults.
StreamlineFakeControl& StreamlineFake();
void ResetStreamlineFake();

}  // namespace host::upscale
