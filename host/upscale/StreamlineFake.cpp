// The frame-generation framework stand-in: a library that keeps what it is told, answers as its
// control says and upscales by a bilinear scale of the tagged input into the tagged output.
#include "host/upscale/StreamlineFake.h"

#include "host/gpu/Adapter.h"
#include "host/gpu/Device.h"
#include "host/gpu/Factory.h"
#include "host/gpu/Resource.h"
#include "host/upscale/BilinearScale.h"
#include "host/upscale/ModuleTables.h"
#include "host/upscale/SdkCallLog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace host::upscale {

namespace sl_stand_in {

std::recursive_mutex g_lock;
StreamlineFakeControl g_control;

struct Proxy {
    std::unique_ptr<host::gpu::Factory> factory;
    host::gpu::Device* device = nullptr;
};

using Lock = std::lock_guard<std::recursive_mutex>;

sl::Result Init(const sl::Preferences& preferences, uint64_t sdkVersion)
{
    Lock lock(g_lock);
    CallLog().Record("slInit", preferences.flags, preferences.renderApi, preferences.applicationValue,
                     preferences.featureCount);
    if (g_control.failInit || preferences.features == nullptr)
        return sl::kErrorInvalidParameter;
    g_control.initFeatures.assign(preferences.features, preferences.features + preferences.featureCount);
    g_control.sdkVersion = sdkVersion;
    g_control.initialized = true;
    return sl::kOk;
}

sl::Result Shutdown()
{
    Lock lock(g_lock);
    CallLog().Record("slShutdown");
    g_control.initialized = false;
    g_control.loaded.clear();
    return sl::kOk;
}

bool Supported(uint32_t feature)
{
    switch (feature) {
    case sl::kFeatureDlss: return g_control.dlssSupported;
    case sl::kFeatureFrameGeneration: return g_control.frameGenerationSupported;
    case sl::kFeatureReflex: return g_control.reflexSupported;
    default: return false;
    }
}

sl::Result IsFeatureSupported(uint32_t feature, const sl::AdapterInfo& adapter)
{
    Lock lock(g_lock);
    CallLog().Record("slIsFeatureSupported", feature, static_cast<int64_t>(adapter.luid));
    return Supported(feature) ? sl::kOk : sl::kErrorFeatureMissing;
}

sl::Result IsFeatureLoaded(uint32_t feature, bool* loaded)
{
    Lock lock(g_lock);
    CallLog().Record("slIsFeatureLoaded", feature);
    *loaded = g_control.loaded[feature];
    return sl::kOk;
}

sl::Result SetFeatureLoaded(uint32_t feature, bool loaded)
{
    Lock lock(g_lock);
    CallLog().Record("slSetFeatureLoaded", feature, loaded ? 1 : 0);
    if (!g_control.initialized || !Supported(feature))
        return sl::kErrorFeatureMissing;
    g_control.loaded[feature] = loaded;
    return sl::kOk;
}

const sl::ResourceTag* FindTag(uint32_t bufferType)
{
    for (const sl::ResourceTag& tag : g_control.tags)
        if (tag.bufferType == bufferType && tag.resource != nullptr)
            return &tag;
    return nullptr;
}

sl::Result EvaluateFeature(uint32_t feature, uint32_t frameToken, uint32_t viewport, uint32_t inputCount,
                           void* commandList)
{
    Lock lock(g_lock);
    CallLog().Record("slEvaluateFeature", feature, frameToken, viewport, inputCount);
    if (feature != sl::kFeatureDlss || !g_control.loaded[sl::kFeatureDlss])
        return sl::kErrorFeatureMissing;
    const sl::ResourceTag* input = FindTag(3);
    const sl::ResourceTag* output = FindTag(4);
    if (input == nullptr || output == nullptr)
        return sl::kErrorInvalidParameter;
    auto* source = static_cast<host::gpu::Resource*>(input->resource);
    const uint32_t width = input->width != 0 ? input->width : static_cast<uint32_t>(source->GetDesc().width);
    const uint32_t height = input->height != 0 ? input->height : source->GetDesc().height;
    return RecordBilinearScale(static_cast<host::gpu::CommandList*>(commandList), source, width, height,
                               static_cast<host::gpu::Resource*>(output->resource))
               ? sl::kOk
               : sl::kErrorInvalidParameter;
}

sl::Result AllocateResources(void*, uint32_t feature, uint32_t viewport)
{
    CallLog().Record("slAllocateResources", feature, viewport);
    return sl::kOk;
}

sl::Result FreeResources(uint32_t feature, uint32_t viewport)
{
    CallLog().Record("slFreeResources", feature, viewport);
    return sl::kOk;
}

sl::Result SetTag(uint32_t viewport, const sl::ResourceTag* tags, uint32_t count, void*)
{
    Lock lock(g_lock);
    CallLog().Record("slSetTag", viewport, count);
    for (uint32_t i = 0; i < count; ++i) {
        auto found = std::find_if(g_control.tags.begin(), g_control.tags.end(),
                                  [&](const sl::ResourceTag& tag) { return tag.bufferType == tags[i].bufferType; });
        if (found != g_control.tags.end())
            *found = tags[i];
        else
            g_control.tags.push_back(tags[i]);
    }
    return sl::kOk;
}

sl::Result GetFeatureRequirements(uint32_t feature, uint32_t* flags)
{
    CallLog().Record("slGetFeatureRequirements", feature);
    *flags = 0;
    return sl::kOk;
}

sl::Result GetFeatureVersion(uint32_t feature, uint64_t* version)
{
    CallLog().Record("slGetFeatureVersion", feature);
    *version = sl::kSdkVersion;
    return sl::kOk;
}

sl::Result UpgradeInterface(void**)
{
    CallLog().Record("slUpgradeInterface");
    return sl::kOk;
}

sl::Result SetConstants(const sl::Constants& constants, uint32_t frameToken, uint32_t viewport)
{
    Lock lock(g_lock);
    CallLog().Record("slSetConstants", frameToken, viewport, constants.reset ? 1 : 0);
    g_control.constants = constants;
    return sl::kOk;
}

sl::Result GetNativeInterface(void* proxy, void** native)
{
    Lock lock(g_lock);
    CallLog().Record("slGetNativeInterface");
    auto* object = static_cast<Proxy*>(proxy);
    *native = nullptr;
    if (object == nullptr || g_control.failNativeInterface)
        return sl::kErrorInvalidParameter;
    if (object->device != nullptr) {
        object->device->AddRef();
        *native = object->device;
    } else {
        *native = object->factory.get();
    }
    return sl::kOk;
}

sl::Result DlssSetOptions(uint32_t viewport, const sl::DlssOptions& options)
{
    Lock lock(g_lock);
    CallLog().Record("slDLSSSetOptions", options.mode, options.outputWidth, options.outputHeight, viewport);
    g_control.dlssOptions = options;
    return sl::kOk;
}

sl::Result DlssGetOptimalSettings(const sl::DlssOptions& options, sl::DlssOptimalSettings* settings)
{
    Lock lock(g_lock);
    CallLog().Record("slDLSSGetOptimalSettings", options.mode, options.outputWidth, options.outputHeight);
    // Render scale per mode: off, maximum performance, balanced, maximum quality, ultra
    // performance, ultra quality, anti-aliasing only.
    static constexpr float kScales[7] = {0.0f, 0.5f, 0.58f, 0.667f, 0.333f, 0.77f, 1.0f};
    if (g_control.failOptimalSettings || options.mode == 0 || options.mode > 6)
        return sl::kErrorInvalidParameter;
    const float scale = kScales[options.mode];
    settings->optimalWidth = static_cast<uint32_t>(static_cast<float>(options.outputWidth) * scale);
    settings->optimalHeight = static_cast<uint32_t>(static_cast<float>(options.outputHeight) * scale);
    settings->optimalSharpness = options.sharpness;
    settings->minimumWidth = options.outputWidth / 3;
    settings->minimumHeight = options.outputHeight / 3;
    settings->maximumWidth = options.outputWidth;
    settings->maximumHeight = options.outputHeight;
    return sl::kOk;
}

sl::Result FrameGenerationSetOptions(uint32_t viewport, const sl::FrameGenerationOptions& options)
{
    Lock lock(g_lock);
    CallLog().Record("slDLSSGSetOptions", options.mode, options.framesToGenerate, options.flags, viewport);
    g_control.frameGenerationOptions = options;
    return sl::kOk;
}

sl::Result FrameGenerationGetState(uint32_t viewport, sl::FrameGenerationState* state,
                                   const sl::FrameGenerationOptions* options)
{
    Lock lock(g_lock);
    CallLog().Record("slDLSSGGetState", viewport, options != nullptr ? options->mode : -1);
    *state = g_control.frameGenerationState;
    return sl::kOk;
}

sl::Result ReflexSetMarker(uint32_t marker, uint32_t frameToken)
{
    CallLog().Record("slReflexSetMarker", marker, frameToken);
    return sl::kOk;
}

sl::Result ReflexSetOptions(const sl::LatencyOptions& options)
{
    Lock lock(g_lock);
    CallLog().Record("slReflexSetOptions", options.mode, options.frameLimitMicroseconds);
    g_control.latencyOptions = options;
    return sl::kOk;
}

sl::Result ReflexGetState(sl::LatencyState* state)
{
    Lock lock(g_lock);
    CallLog().Record("slReflexGetState");
    *state = g_control.latency;
    return sl::kOk;
}

sl::Result ReflexSleep(uint32_t frameToken)
{
    CallLog().Record("slReflexSleep", frameToken);
    return sl::kOk;
}

struct NamedFunction {
    uint32_t feature;
    const char* name;
    void* function;
};

const NamedFunction kFeatureFunctions[] = {
    {sl::kFeatureDlss, "slDLSSSetOptions", reinterpret_cast<void*>(&DlssSetOptions)},
    {sl::kFeatureDlss, "slDLSSGetOptimalSettings", reinterpret_cast<void*>(&DlssGetOptimalSettings)},
    {sl::kFeatureFrameGeneration, "slDLSSGSetOptions", reinterpret_cast<void*>(&FrameGenerationSetOptions)},
    {sl::kFeatureFrameGeneration, "slDLSSGGetState", reinterpret_cast<void*>(&FrameGenerationGetState)},
    {sl::kFeatureReflex, "slReflexSetMarker", reinterpret_cast<void*>(&ReflexSetMarker)},
    {sl::kFeatureReflex, "slReflexSetOptions", reinterpret_cast<void*>(&ReflexSetOptions)},
    {sl::kFeatureReflex, "slReflexGetState", reinterpret_cast<void*>(&ReflexGetState)},
    {sl::kFeatureReflex, "slReflexSleep", reinterpret_cast<void*>(&ReflexSleep)},
};

sl::Result GetFeatureFunction(uint32_t feature, const char* name, void** function)
{
    Lock lock(g_lock);
    CallLog().Record("slGetFeatureFunction", feature);
    *function = nullptr;
    const auto& missing = g_control.missingFeatureFunctions;
    if (std::find(missing.begin(), missing.end(), name) != missing.end())
        return sl::kErrorFeatureMissing;
    for (const NamedFunction& entry : kFeatureFunctions)
        if (entry.feature == feature && std::strcmp(entry.name, name) == 0)
            *function = entry.function;
    return *function != nullptr ? sl::kOk : sl::kErrorFeatureMissing;
}

sl::Result GetNewFrameToken(uint32_t* token)
{
    Lock lock(g_lock);
    if (g_control.failFrameToken)
        return sl::kErrorNotInitialized;
    *token = g_control.nextToken++;
    CallLog().Record("slGetNewFrameToken", *token);
    return sl::kOk;
}

sl::Result SetD3DDevice(void* nativeDevice)
{
    Lock lock(g_lock);
    CallLog().Record("slSetD3DDevice");
    g_control.nativeDevice = nativeDevice;
    return nativeDevice != nullptr ? sl::kOk : sl::kErrorInvalidParameter;
}

sl::Result CreateFactory(uint32_t flags, void** factory)
{
    Lock lock(g_lock);
    CallLog().Record("CreateDXGIFactory2", flags);
    auto proxy = std::make_unique<Proxy>();
    if (host::gpu::Failed(host::gpu::Factory::Create(&proxy->factory)))
        return sl::kErrorInvalidParameter;
    ++g_control.liveProxies;
    *factory = proxy.release();
    return sl::kOk;
}

sl::Result CreateDevice(void* adapter, uint32_t featureLevel, void** device)
{
    Lock lock(g_lock);
    CallLog().Record("D3D12CreateDevice", featureLevel);
    auto proxy = std::make_unique<Proxy>();
    if (adapter == nullptr ||
        host::gpu::Failed(static_cast<host::gpu::Adapter*>(adapter)->CreateDevice(featureLevel, &proxy->device)))
        return sl::kErrorInvalidParameter;
    ++g_control.liveProxies;
    *device = proxy.release();
    return sl::kOk;
}

const ModuleEntry kEntries[] = {
    {"slInit", reinterpret_cast<void*>(&Init)},
    {"slShutdown", reinterpret_cast<void*>(&Shutdown)},
    {"slIsFeatureSupported", reinterpret_cast<void*>(&IsFeatureSupported)},
    {"slIsFeatureLoaded", reinterpret_cast<void*>(&IsFeatureLoaded)},
    {"slSetFeatureLoaded", reinterpret_cast<void*>(&SetFeatureLoaded)},
    {"slEvaluateFeature", reinterpret_cast<void*>(&EvaluateFeature)},
    {"slAllocateResources", reinterpret_cast<void*>(&AllocateResources)},
    {"slFreeResources", reinterpret_cast<void*>(&FreeResources)},
    {"slSetTag", reinterpret_cast<void*>(&SetTag)},
    {"slGetFeatureRequirements", reinterpret_cast<void*>(&GetFeatureRequirements)},
    {"slGetFeatureVersion", reinterpret_cast<void*>(&GetFeatureVersion)},
    {"slUpgradeInterface", reinterpret_cast<void*>(&UpgradeInterface)},
    {"slSetConstants", reinterpret_cast<void*>(&SetConstants)},
    {"slGetNativeInterface", reinterpret_cast<void*>(&GetNativeInterface)},
    {"slGetFeatureFunction", reinterpret_cast<void*>(&GetFeatureFunction)},
    {"slGetNewFrameToken", reinterpret_cast<void*>(&GetNewFrameToken)},
    {"slSetD3DDevice", reinterpret_cast<void*>(&SetD3DDevice)},
    {"CreateDXGIFactory2", reinterpret_cast<void*>(&CreateFactory)},
    {"D3D12CreateDevice", reinterpret_cast<void*>(&CreateDevice)},
};

}  // namespace sl_stand_in

namespace sl {

void ReleaseProxy(void* proxy)
{
    auto* object = static_cast<sl_stand_in::Proxy*>(proxy);
    if (object == nullptr)
        return;
    if (object->device != nullptr)
        object->device->Release();
    sl_stand_in::Lock lock(sl_stand_in::g_lock);
    --sl_stand_in::g_control.liveProxies;
    delete object;
}

}  // namespace sl

StreamlineFakeControl& StreamlineFake()
{
    return sl_stand_in::g_control;
}

void ResetStreamlineFake()
{
    sl_stand_in::Lock lock(sl_stand_in::g_lock);
    sl_stand_in::g_control = StreamlineFakeControl();
}

ModuleTable StreamlineModuleTable()
{
    return {sl_stand_in::kEntries, sizeof(sl_stand_in::kEntries) / sizeof(sl_stand_in::kEntries[0])};
}

}  // namespace host::upscale
