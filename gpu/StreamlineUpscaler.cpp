// The frame-generation framework's upscaler: loading, the proxies the factory and the native
// device are made through, support, latency markers and shutdown.
#include "gpu/StreamlineUpscaler.h"

#include "host/gpu/Adapter.h"
#include "host/gpu/Device.h"
#include "host/gpu/Factory.h"
#include "host/upscale/SignedModule.h"
#include "host/window/WindowMessages.h"

#include <type_traits>

namespace sl = host::upscale::sl;

StreamlineUpscaler::StreamlineUpscaler() : Upscaler(kKind, 0) {}

StreamlineUpscaler::~StreamlineUpscaler()
{
    ReleaseFactory();
    ReleaseDevice();
}

void StreamlineUpscaler::ResolveEntries()
{
    Entries& e = m_entries;
    const UpscalerLibrary& l = m_library;
    e.init = l.Entry<sl::InitFn>("slInit");
    e.shutdown = l.Entry<sl::ShutdownFn>("slShutdown");
    e.isFeatureSupported = l.Entry<sl::IsFeatureSupportedFn>("slIsFeatureSupported");
    e.isFeatureLoaded = l.Entry<sl::IsFeatureLoadedFn>("slIsFeatureLoaded");
    e.setFeatureLoaded = l.Entry<sl::SetFeatureLoadedFn>("slSetFeatureLoaded");
    e.evaluateFeature = l.Entry<sl::EvaluateFeatureFn>("slEvaluateFeature");
    e.allocateResources = l.Entry<sl::AllocateResourcesFn>("slAllocateResources");
    e.freeResources = l.Entry<sl::FreeResourcesFn>("slFreeResources");
    e.setTag = l.Entry<sl::SetTagFn>("slSetTag");
    e.getFeatureRequirements = l.Entry<sl::GetFeatureRequirementsFn>("slGetFeatureRequirements");
    e.getFeatureVersion = l.Entry<sl::GetFeatureVersionFn>("slGetFeatureVersion");
    e.upgradeInterface = l.Entry<sl::UpgradeInterfaceFn>("slUpgradeInterface");
    e.setConstants = l.Entry<sl::SetConstantsFn>("slSetConstants");
    e.getNativeInterface = l.Entry<sl::GetNativeInterfaceFn>("slGetNativeInterface");
    e.getFeatureFunction = l.Entry<sl::GetFeatureFunctionFn>("slGetFeatureFunction");
    e.getNewFrameToken = l.Entry<sl::GetNewFrameTokenFn>("slGetNewFrameToken");
    e.setD3DDevice = l.Entry<sl::SetD3DDeviceFn>("slSetD3DDevice");
    e.createFactory = l.Entry<sl::CreateFactoryFn>("CreateDXGIFactory2");
    e.createDevice = l.Entry<sl::CreateDeviceFn>("D3D12CreateDevice");
}

void StreamlineUpscaler::FetchFeatureFunctions()
{
    if (m_functionsFetched || m_entries.getFeatureFunction == nullptr)
        return;
    m_functionsFetched = true;
    auto fetch = [this](uint32_t feature, const char* name, auto* function) {
        void* found = nullptr;
        if (m_entries.getFeatureFunction(feature, name, &found) == sl::kOk)
            *function = reinterpret_cast<std::remove_pointer_t<decltype(function)>>(found);
    };
    FeatureFunctions& f = m_functions;
    fetch(sl::kFeatureDlss, "slDLSSSetOptions", &f.dlssSetOptions);
    fetch(sl::kFeatureDlss, "slDLSSGetOptimalSettings", &f.dlssGetOptimalSettings);
    fetch(sl::kFeatureFrameGeneration, "slDLSSGSetOptions", &f.frameGenerationSetOptions);
    fetch(sl::kFeatureFrameGeneration, "slDLSSGGetState", &f.frameGenerationGetState);
    fetch(sl::kFeatureReflex, "slReflexSetMarker", &f.reflexSetMarker);
    fetch(sl::kFeatureReflex, "slReflexSetOptions", &f.reflexSetOptions);
    fetch(sl::kFeatureReflex, "slReflexGetState", &f.reflexGetState);
    fetch(sl::kFeatureReflex, "slReflexSleep", &f.reflexSleep);
}

bool StreamlineUpscaler::Initialize(uint8_t graphicsApi, uint32_t applicationValue)
{
    ResetBase();
    if (graphicsApi != kGraphicsApiNative || !m_library.Load(host::upscale::kStreamlineModuleName, kVendorId)) {
        Shutdown();
        return false;
    }
    ResolveEntries();
    static constexpr uint32_t kFeatures[3] = {sl::kFeatureDlss, sl::kFeatureFrameGeneration, sl::kFeatureReflex};
    sl::Preferences preferences;
    preferences.features = kFeatures;
    preferences.featureCount = 3;
    preferences.flags = kPreferenceFlags;
    preferences.renderApi = sl::kRenderApiD3D12;
    preferences.applicationValue = applicationValue;
    if (m_entries.init == nullptr || m_entries.init(preferences, sl::kSdkVersion) != sl::kOk ||
        m_entries.getNewFrameToken == nullptr || m_entries.getNewFrameToken(&m_currentToken) != sl::kOk) {
        Shutdown();
        return false;
    }
    FetchFeatureFunctions();
    m_supportedQualities = kSupportedQualities;
    m_settings.flags |= UpscalerSettings::kDepthInverted | UpscalerSettings::kInfiniteFarPlane;
    return true;
}

host::gpu::Factory* StreamlineUpscaler::CreateFactory()
{
    ReleaseFactory();
    if (m_entries.createFactory == nullptr || m_entries.getNativeInterface == nullptr)
        return nullptr;
    void* proxy = nullptr;
    if (m_entries.createFactory(0, &proxy) != sl::kOk || proxy == nullptr)
        return nullptr;
    void* native = nullptr;
    if (m_entries.getNativeInterface(proxy, &native) != sl::kOk || native == nullptr) {
        sl::ReleaseProxy(proxy);
        return nullptr;
    }
    m_proxyFactory = proxy;
    if ((m_capabilities & kCapabilityLowLatency) != 0)
        SendLatencyOptions(true);
    return static_cast<host::gpu::Factory*>(native);
}

void StreamlineUpscaler::ReleaseFactory()
{
    if (m_proxyFactory == nullptr)
        return;
    SendLatencyOptions(false);
    sl::ReleaseProxy(m_proxyFactory);
    m_proxyFactory = nullptr;
}

host::gpu::Device* StreamlineUpscaler::CreateDevice(host::gpu::Adapter* adapter, uint32_t featureLevel)
{
    ReleaseDevice();
    if (adapter == nullptr || m_entries.createDevice == nullptr || m_entries.getNativeInterface == nullptr)
        return nullptr;
    void* proxy = nullptr;
    if (m_entries.createDevice(adapter, featureLevel, &proxy) != sl::kOk || proxy == nullptr)
        return nullptr;
    void* native = nullptr;
    if (m_entries.getNativeInterface(proxy, &native) != sl::kOk || native == nullptr) {
        sl::ReleaseProxy(proxy);
        return nullptr;
    }
    m_proxyDevice = proxy;
    if (m_entries.setD3DDevice != nullptr && m_entries.setD3DDevice(native) == sl::kOk)
        QuerySupport(adapter->Luid());
    return static_cast<host::gpu::Device*>(native);
}

void StreamlineUpscaler::ReleaseDevice()
{
    if (m_proxyDevice != nullptr)
        sl::ReleaseProxy(m_proxyDevice);
    m_proxyDevice = nullptr;
}

void StreamlineUpscaler::QuerySupport(uint64_t adapterLuid)
{
    m_capabilities = kCapabilityThird;
    if (m_entries.isFeatureSupported == nullptr)
        return;
    sl::AdapterInfo adapter;
    adapter.luid = adapterLuid;
    if (m_entries.isFeatureSupported(sl::kFeatureDlss, adapter) == sl::kOk)
        m_capabilities |= kCapabilityUpscaling;
    if (m_entries.isFeatureSupported(sl::kFeatureFrameGeneration, adapter) == sl::kOk)
        m_capabilities |= kCapabilityFrameGeneration;
    if (m_entries.isFeatureSupported(sl::kFeatureReflex, adapter) == sl::kOk)
        m_capabilities |= kCapabilityLowLatency;
}

void StreamlineUpscaler::SendLatencyOptions(bool on)
{
    if (m_functions.reflexSetOptions == nullptr)
        return;
    sl::LatencyOptions options;
    options.mode = on ? (LatencyBoost() ? 2u : 1u) : 0u;
    options.frameLimitMicroseconds = 0;
    m_functions.reflexSetOptions(options);
}

void StreamlineUpscaler::SetLatencyMarker(uint32_t marker, bool currentFrame)
{
    if (m_functions.reflexSetMarker != nullptr)
        m_functions.reflexSetMarker(marker, currentFrame ? m_currentToken : m_previousToken);
}

void StreamlineUpscaler::OnWindowMessage(uint32_t message)
{
    if (m_pingMessage != 0 && message == m_pingMessage)
        SetLatencyMarker(sl::kMarkerPing, true);
    else if (message == host::kMsgLeftButtonDown && m_flashIndicator != 0)
        SetLatencyMarker(sl::kMarkerTriggerFlash, true);
}

void StreamlineUpscaler::Shutdown()
{
    Upscaler::Shutdown();
    ReleaseFactory();
    ReleaseDevice();
    if (m_entries.shutdown != nullptr)
        m_entries.shutdown();
    m_entries = Entries();
    m_functions = FeatureFunctions();
    m_functionsFetched = false;
    m_library.Free();
}
