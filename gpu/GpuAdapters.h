#pragma once
// GpuAdapters: the GPU device's view of the machine's graphics adapters: the list of adapters
// that can run the game (made once at start-up, also what the settings screens offer), the
// factory and the chosen adapter, the verdict on the installed driver, the chosen device's
// capability bits and the GPU throughput estimate. Owned by the GPU device; used on the main
// thread, at start-up and again at a frame end when the adapters changed.
#include "host/gpu/Adapter.h"
#include "host/gpu/Factory.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::gpu {
class Device;
}

constexpr Result kResultNvidiaDriverFailed = ResultCode(0x96100005);
constexpr Result kResultAmdServicesFailed = ResultCode(0x96100006);

constexpr uint32_t kVendorNvidia = 0x10DE;
constexpr uint32_t kVendorAmd = 0x1002;
constexpr uint32_t kVendorIntel = 0x8086;
constexpr uint32_t kVendorBasicRender = 0x1414;
constexpr uint32_t kDeviceBasicRender = 0x8C;

constexpr uint32_t kFeatureLevel12_1 = 0xC100;
constexpr uint32_t kFeatureLevel12_2 = 0xC200;
// What SelectAdapter answers when no adapter could be taken.
constexpr uint32_t kFeatureLevelNoAdapter = 0x1000;

// One usable adapter, in the order of preference for high performance.
struct GpuAdapterInfo {
    std::string description;
    // High 32 bits: the adapter's index in the factory's plain order; low 32 bits: a hash of its
    // description and ids. 0 when the adapter was not found in the plain order.
    uint64_t adapterKey = 0;
    uint64_t luid = 0;
    uint32_t vendorId = 0;
    uint32_t featureLevel = 0;
};

// Capability bits of a device that meets the requirements.
constexpr uint32_t kCapabilityAlways = 0x01;
constexpr uint32_t kCapabilityConservativeRasterTier2 = 0x02;
constexpr uint32_t kCapabilityThreeChannel32Textures = 0x04;
constexpr uint32_t kCapabilityFrameGeneration = 0x08;
constexpr uint32_t kCapabilityShadingRateTier1 = 0x10;
constexpr uint32_t kCapabilityShadingRateTier2 = 0x20;

struct GpuCapabilities {
    uint32_t bits = 0;
    uint32_t waveLaneCountMin = 0;
    uint32_t waveLaneCountMax = 0;
    uint32_t shadingRateTileSize = 0;
};

// The key of the adapter at `index` of the factory's plain order.
uint64_t ComputeAdapterKey(uint32_t index, const host::gpu::AdapterProfile& desc);

// The upscaler framework the factory and device of an adapter of its vendor are made through
// (the device's slot 2). Implemented by the device; every answer may be none, and the adapters
// then make their own.
class GpuUpscalerFramework {
public:
    virtual ~GpuUpscalerFramework() = default;
    // The framework's factory, the framework started first with the application value when it
    // is not yet; null when it cannot be started or make one.
    virtual host::gpu::Factory* CreateFrameworkFactory(uint32_t applicationValue) = 0;
    virtual void ReleaseFrameworkFactory() = 0;
    // A device made through the started framework (one reference for the caller); null without.
    virtual host::gpu::Device* CreateFrameworkDevice(host::gpu::Adapter* adapter, uint32_t featureLevel) = 0;
};

class GpuAdapters {
public:
    // The framework of kVendorNvidia adapters; none by default.
    void SetUpscalerFramework(GpuUpscalerFramework* framework) { m_framework = framework; }
    // Whether the factory is the framework's.
    bool FactoryFromFramework() const { return m_frameworkFactory != nullptr; }
    // What a failed native call is reported to (the device's error report); none by default.
    using ErrorReport = void (*)(void* context, int32_t hresult);
    void SetErrorReport(ErrorReport report, void* context)
    {
        m_errorReport = report;
        m_errorReportContext = context;
    }
    // True when the factory says the adapters changed after it was made.
    bool AdaptersChanged() const { return Factory() != nullptr && !Factory()->IsCurrent(); }

    // Rebuilds the list of adapters that meet the requirements; true when it is not empty.
    bool EnumerateAdapters();
    // Creates the factory and takes the adapter of the key, else the first of the list; writes
    // the taken entry's feature level (kFeatureLevelNoAdapter when none could be taken).
    bool SelectAdapter(uint64_t adapterKey, uint32_t frameworkApplicationValue, bool frameworkOff,
                       uint32_t* featureLevel);
    bool CreateFactory(uint32_t vendorId, uint32_t frameworkApplicationValue, bool frameworkOff);
    // The adapter at index (key >> 32) of the factory's plain order; the hash is not checked.
    bool GetAdapter(uint64_t adapterKey, host::gpu::Adapter* adapter) const;
    // True when the device meets every requirement; fills the capability bits and lane counts.
    // `frameGeneration`: the upscaler framework reports its frame-generation capability.
    static bool CheckCapabilities(const host::gpu::Device& device, bool frameGeneration, GpuCapabilities* capabilities);
    // 0 driver accepted, 1 driver on the vendor's outdated list, or a negative code. The profile
    // name (may be null) is asked of the NVIDIA driver's application profiles.
    Result CheckDriver(const char* profileName);
    // Creates the device on the taken adapter: through the AMD extension when its context
    // exists (naming the application to the driver), else directly.
    host::gpu::HResult CreateDevice(uint32_t featureLevel, const char* applicationName, uint32_t applicationVersion,
                                    host::gpu::Device** device);
    // Destroys a device CreateDevice made, through the extension that made it; null afterwards.
    void DestroyDevice(host::gpu::Device*& device);
    bool DeviceFromAmdExtension() const { return m_deviceFromAmdExtension; }
    // Sets the GPU throughput estimate in TFLOPS (0 when unknown).
    void EstimateThroughput(bool onSteamDeck);
    // Lets go of the adapter and the factory (the list stays).
    void ReleaseFactory();
    // Lets go of the vendors' driver interfaces at device release.
    void ReleaseVendorInterfaces();

    const std::vector<GpuAdapterInfo>& List() const { return m_list; }
    const host::gpu::Factory* GetFactory() const { return Factory(); }
    bool HasAdapter() const { return m_hasAdapter; }
    const host::gpu::Adapter& Adapter() const { return m_adapter; }
    uint64_t AdapterKey() const { return m_adapterKey; }
    uint64_t Luid() const { return m_luid; }
    bool TearingSupported() const { return m_tearingSupported; }
    uint32_t VendorId() const { return m_vendorId; }
    uint32_t DeviceId() const { return m_deviceId; }
    uint32_t SubSysId() const { return m_subSysId; }
    uint32_t Revision() const { return m_revision; }
    bool HasAmdContext() const { return m_amdContext; }
    float ThroughputEstimate() const { return m_throughput; }

private:
    const host::gpu::Factory* Factory() const
    {
        return m_frameworkFactory != nullptr ? m_frameworkFactory : m_factory.get();
    }
    bool TakeAdapter(const GpuAdapterInfo& entry, uint32_t frameworkApplicationValue, bool frameworkOff);
    Result CheckNvidiaDriver(const char* profileName);
    Result CheckAmdDriver();
    Result CheckIntelDriver();
    float EstimateNvidiaThroughput() const;
    float EstimateIntelThroughput() const;
    void ReportError(int32_t hresult) const;

    ErrorReport m_errorReport = nullptr;
    void* m_errorReportContext = nullptr;
    std::vector<GpuAdapterInfo> m_list;
    std::unique_ptr<host::gpu::Factory> m_factory;
    host::gpu::Factory* m_frameworkFactory = nullptr;  // the framework's, not owned
    GpuUpscalerFramework* m_framework = nullptr;
    host::gpu::Adapter m_adapter;
    bool m_hasAdapter = false;
    uint64_t m_adapterKey = 0;
    uint64_t m_luid = 0;
    bool m_tearingSupported = false;
    uint32_t m_vendorId = 0;
    uint32_t m_deviceId = 0;
    uint32_t m_subSysId = 0;
    uint32_t m_revision = 0;
    bool m_amdContext = false;
    bool m_deviceFromAmdExtension = false;
    std::unique_ptr<uint8_t[]> m_amdGpuInfo;
    float m_throughput = 0.0f;
};
