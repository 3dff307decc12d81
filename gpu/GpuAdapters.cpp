#include "gpu/GpuAdapters.h"

#include "gpu/names/Fnv1Hash.h"
#include "host/gpu/Device.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/FeatureSupport.h"
#include "host/gpu/SystemProfile.h"
#include "platform/core/Utf8.h"

#include <cstring>
#include <new>

namespace {

constexpr Result kAdapterResultNoMemory = ResultCode(0x96100000);
constexpr Result kAdapterResultNoObject = ResultCode(0x96100001);
// The NVIDIA interface's answer when the application has no profile of its own.
constexpr int32_t kNvidiaProfileNotFound = -163;
// The AMD services' answers for an old driver and for no AMD driver at all.
constexpr int32_t kAmdLegacyDriver = 5;
constexpr int32_t kAmdNoDriver = 6;
constexpr uint32_t kAmdGpuInfoSize = 32;
// How the engine names itself to the AMD extension.
constexpr const char* kEngineName = "ORXAQZ5";
constexpr uint32_t kEngineVersion = 1;
constexpr float kSteamDeckTeraFlops = 1.6384f;

// Drivers the vendors list as outdated: NVIDIA below 556.12 and 560.70 itself; AMD below
// 24.6.1; Intel below 31.0.101.5590.
constexpr uint32_t kNvidiaOldestDriver = 55612;
constexpr uint32_t kNvidiaBadDriver = 56070;
constexpr uint32_t kAmdOldestDriver[3] = {24, 6, 1};
constexpr int64_t kIntelOldestDriver = (int64_t{31} << 48) | (int64_t{101} << 16) | 5590;

bool MeetsRequirements(const host::gpu::FeatureSupport& features, bool frameGeneration, GpuCapabilities* capabilities)
{
    using namespace host::gpu;
    for (uint32_t format : {kFormatR32G8X24Typeless, kFormatD32FloatS8X24Uint, kFormatX32TypelessG8X24Uint,
                            kFormatR32FloatX8X24Typeless})
        if (GetFormatSupport(features, format).planeCount != 2)
            return false;
    for (uint32_t format : {kFormatR16G16Float, kFormatR11G11B10Float, kFormatR10G10B10A2Unorm}) {
        const FormatSupport support = GetFormatSupport(features, format);
        if (!support.typedUavLoad || !support.typedUavStore)
            return false;
    }
    uint32_t bits = kCapabilityAlways;
    bool allDimensions = true;
    for (uint32_t format : {kFormatR32G32B32Typeless, kFormatR32G32B32Float, kFormatR32G32B32Uint,
                            kFormatR32G32B32Sint}) {
        constexpr uint8_t kAll = kFormatTexture1D | kFormatTexture2D | kFormatTexture3D | kFormatTextureCube;
        allDimensions = allDimensions && (GetFormatSupport(features, format).textureDimensions & kAll) == kAll;
    }
    if (allDimensions)
        bits |= kCapabilityThreeChannel32Textures;
    if (features.tiledResourcesTier < 2 || features.resourceBindingTier < 3 || !features.rasterizerOrderedViews)
        return false;
    if (features.conservativeRasterizationTier >= 2)
        bits |= kCapabilityConservativeRasterTier2;
    if (!features.waveOps)
        return false;
    if (features.variableShadingRateTier >= 1)
        bits |= kCapabilityShadingRateTier1;
    if (features.variableShadingRateTier >= 2)
        bits |= kCapabilityShadingRateTier2;
    if (features.highestShaderModel < 0x66)
        return false;
    if (frameGeneration)
        bits |= kCapabilityFrameGeneration;
    capabilities->bits = bits;
    capabilities->waveLaneCountMin = features.waveLaneCountMin;
    capabilities->waveLaneCountMax = features.waveLaneCountMax;
    capabilities->shadingRateTileSize = features.shadingRateImageTileSize;
    return true;
}

// The level a device on this adapter is accepted at: 12_2, else 12_1, else 0. The software
// adapter answers whether a device could be made and what it would offer without making one, so
// that the probe takes none of the faults tests set for the device start-up makes.
uint32_t AcceptedFeatureLevel(const host::gpu::Adapter& adapter)
{
    for (uint32_t level : {kFeatureLevel12_2, kFeatureLevel12_1}) {
        if (host::gpu::Failed(adapter.CreateDevice(level, nullptr)))
            continue;
        GpuCapabilities capabilities;
        if (MeetsRequirements(adapter.Desc().features, false, &capabilities))
            return level;
    }
    return 0;
}

}  // namespace

uint64_t ComputeAdapterKey(uint32_t index, const host::gpu::AdapterProfile& desc)
{
    // The adapter description as the platform lays it out: 128 UTF-16 units, then the vendor,
    // device, subsystem and revision ids.
    uint8_t bytes[272] = {};
    char16_t description[128] = {};
    Utf8ToWide(desc.description.c_str(), description, 128);
    for (uint32_t unit = 0; unit < 128; ++unit) {
        bytes[unit * 2] = static_cast<uint8_t>(description[unit] & 0xFF);
        bytes[unit * 2 + 1] = static_cast<uint8_t>(description[unit] >> 8);
    }
    const uint32_t ids[4] = {desc.vendorId, desc.deviceId, desc.subSysId, desc.revision};
    for (uint32_t id = 0; id < 4; ++id)
        for (uint32_t byte = 0; byte < 4; ++byte)
            bytes[256 + id * 4 + byte] = static_cast<uint8_t>(ids[id] >> (8 * byte));
    return (uint64_t{index} << 32) + Fnv1Hash32(bytes, sizeof(bytes));
}

void GpuAdapters::ReportError(int32_t hresult) const
{
    if (m_errorReport != nullptr)
        m_errorReport(m_errorReportContext, hresult);
}

bool GpuAdapters::EnumerateAdapters()
{
    m_list.clear();
    std::unique_ptr<host::gpu::Factory> factory;
    if (const host::gpu::HResult created = host::gpu::Factory::Create(&factory); host::gpu::Failed(created)) {
        ReportError(created);
        return false;
    }
    host::gpu::Adapter adapter;
    for (uint32_t i = 0; factory->EnumAdapterByHighPerformance(i, &adapter) != host::gpu::kNotFound; ++i) {
        const host::gpu::AdapterProfile& desc = adapter.Desc();
        if (desc.softwareAdapter || (desc.vendorId == kVendorBasicRender && desc.deviceId == kDeviceBasicRender))
            continue;
        const uint32_t level = AcceptedFeatureLevel(adapter);
        if (level == 0)
            continue;
        GpuAdapterInfo entry;
        entry.description = desc.description;
        entry.luid = desc.luid;
        entry.vendorId = desc.vendorId;
        entry.featureLevel = level;
        host::gpu::Adapter plain;
        for (uint32_t index = 0; factory->EnumAdapters(index, &plain) != host::gpu::kNotFound; ++index) {
            if (plain.Luid() == desc.luid) {
                entry.adapterKey = ComputeAdapterKey(index, plain.Desc());
                break;
            }
        }
        m_list.push_back(entry);
    }
    return !m_list.empty();
}

bool GpuAdapters::CreateFactory(uint32_t vendorId, uint32_t frameworkApplicationValue, bool frameworkOff)
{
    ReleaseFactory();
    // An adapter of the framework's vendor takes the framework's factory where it can be had.
    if (vendorId == kVendorNvidia && !frameworkOff && m_framework != nullptr)
        m_frameworkFactory = m_framework->CreateFrameworkFactory(frameworkApplicationValue);
    if (m_frameworkFactory == nullptr) {
        if (const host::gpu::HResult created = host::gpu::Factory::Create(&m_factory); host::gpu::Failed(created)) {
            ReportError(created);
            return false;
        }
    }
    m_tearingSupported = Factory()->TearingSupported();
    return true;
}

bool GpuAdapters::GetAdapter(uint64_t adapterKey, host::gpu::Adapter* adapter) const
{
    if (Factory() == nullptr)
        return false;
    return Factory()->EnumAdapters(static_cast<uint32_t>(adapterKey >> 32), adapter) == host::gpu::kOk;
}

bool GpuAdapters::TakeAdapter(const GpuAdapterInfo& entry, uint32_t frameworkApplicationValue, bool frameworkOff)
{
    if (!CreateFactory(entry.vendorId, frameworkApplicationValue, frameworkOff))
        return false;
    host::gpu::Adapter adapter;
    if (!GetAdapter(entry.adapterKey, &adapter))
        return false;
    m_adapter = adapter;
    m_hasAdapter = true;
    m_adapterKey = entry.adapterKey;
    m_luid = entry.luid;
    return true;
}

bool GpuAdapters::SelectAdapter(uint64_t adapterKey, uint32_t frameworkApplicationValue, bool frameworkOff,
                                uint32_t* featureLevel)
{
    if (m_list.empty())
        return false;
    for (const GpuAdapterInfo& entry : m_list) {
        if (entry.adapterKey != adapterKey)
            continue;
        if (TakeAdapter(entry, frameworkApplicationValue, frameworkOff)) {
            *featureLevel = entry.featureLevel;
            return true;
        }
        break;
    }
    // The stored key is gone (another adapter, another driver) or failed: the best adapter.
    if (TakeAdapter(m_list.front(), frameworkApplicationValue, frameworkOff)) {
        *featureLevel = m_list.front().featureLevel;
        return true;
    }
    *featureLevel = kFeatureLevelNoAdapter;
    return false;
}

bool GpuAdapters::CheckCapabilities(const host::gpu::Device& device, bool frameGeneration,
                                    GpuCapabilities* capabilities)
{
    GpuCapabilities found;
    if (!MeetsRequirements(device.Profile().features, frameGeneration, &found))
        return false;
    if (capabilities != nullptr)
        *capabilities = found;
    return true;
}

Result GpuAdapters::CheckDriver(const char* profileName)
{
    if (!m_hasAdapter)
        return kAdapterResultNoObject;
    const host::gpu::AdapterProfile& desc = m_adapter.Desc();
    m_vendorId = desc.vendorId;
    m_deviceId = desc.deviceId;
    m_subSysId = desc.subSysId;
    m_revision = desc.revision;
    switch (m_vendorId) {
    case kVendorNvidia:
        return CheckNvidiaDriver(profileName);
    case kVendorAmd:
        return CheckAmdDriver();
    case kVendorIntel:
        return CheckIntelDriver();
    default:
        return kResultOk;
    }
}

Result GpuAdapters::CheckNvidiaDriver(const char* profileName)
{
    const host::gpu::NvidiaDriverProfile& nvidia = host::gpu::GetSystemProfile().nvidia;
    for (int32_t status : {nvidia.initializeStatus, nvidia.interfaceVersionStatus, nvidia.driverVersionStatus})
        if (status != 0)
            return ReportResult("GpuDevice::CheckDriver", nullptr, kResultNvidiaDriverFailed, kLevelError);
    Result verdict = kResultOk;
    if (nvidia.driverVersion < kNvidiaOldestDriver || nvidia.driverVersion == kNvidiaBadDriver)
        verdict = 1;
    if (profileName != nullptr) {
        if (nvidia.profileQueryStatus == kNvidiaProfileNotFound)
            verdict = 1;
        else if (nvidia.profileQueryStatus != 0)
            return ReportResult("GpuDevice::CheckDriver", nullptr, kResultNvidiaDriverFailed, kLevelError);
    }
    return verdict;
}

Result GpuAdapters::CheckAmdDriver()
{
    const host::gpu::AmdServicesProfile& amd = host::gpu::GetSystemProfile().amd;
    m_amdGpuInfo.reset(amd.gpuInfoAllocationFails ? nullptr : new (std::nothrow) uint8_t[kAmdGpuInfoSize]());
    if (m_amdGpuInfo == nullptr)
        return kAdapterResultNoMemory;
    if (amd.initializeResult == kAmdLegacyDriver || amd.initializeResult == kAmdNoDriver)
        return 1;
    if (amd.initializeResult != 0)
        return kResultAmdServicesFailed;
    m_amdContext = true;
    for (uint32_t part = 0; part < 3; ++part) {
        if (amd.softwareVersion[part] != kAmdOldestDriver[part])
            return amd.softwareVersion[part] < kAmdOldestDriver[part] ? 1 : kResultOk;
    }
    return kResultOk;
}

host::gpu::HResult GpuAdapters::CreateDevice(uint32_t featureLevel, const char* applicationName,
                                             uint32_t applicationVersion, host::gpu::Device** device)
{
    *device = nullptr;
    m_deviceFromAmdExtension = false;
    if (!m_amdContext) {
        // Through the framework when it made the factory; its device or, without one, our own.
        if (m_frameworkFactory != nullptr && m_framework != nullptr)
            *device = m_framework->CreateFrameworkDevice(&m_adapter, featureLevel);
        return *device != nullptr ? host::gpu::kOk : m_adapter.CreateDevice(featureLevel, device);
    }
    host::gpu::AmdServicesProfile& amd = host::gpu::EditSystemProfile().amd;
    amd.applicationName = applicationName != nullptr ? applicationName : "";
    amd.applicationVersion = applicationVersion;
    amd.engineName = kEngineName;
    amd.engineVersion = kEngineVersion;
    if (amd.createDeviceResult < 0)
        return amd.createDeviceResult;
    const host::gpu::HResult created = m_adapter.CreateDevice(featureLevel, device);
    if (host::gpu::Failed(created))
        return created;
    ++amd.devicesCreated;
    m_deviceFromAmdExtension = true;
    return created;
}

void GpuAdapters::DestroyDevice(host::gpu::Device*& device)
{
    if (device == nullptr)
        return;
    if (m_deviceFromAmdExtension)
        ++host::gpu::EditSystemProfile().amd.devicesDestroyed;
    m_deviceFromAmdExtension = false;
    device->Release();
    device = nullptr;
}

Result GpuAdapters::CheckIntelDriver()
{
    int64_t version = 0;
    if (host::gpu::Failed(m_adapter.GetUserModeDriverVersion(&version)))
        return kAdapterResultNoObject;
    return version < kIntelOldestDriver ? 1 : kResultOk;
}

void GpuAdapters::EstimateThroughput(bool onSteamDeck)
{
    m_throughput = 0.0f;
    if (onSteamDeck) {
        m_throughput = kSteamDeckTeraFlops;
        return;
    }
    if (m_vendorId == kVendorNvidia) {
        m_throughput = EstimateNvidiaThroughput();
    } else if (m_vendorId == kVendorAmd && m_amdContext) {
        for (const host::gpu::AmdServicesProfile::Gpu& gpu : host::gpu::GetSystemProfile().amd.gpus) {
            if (gpu.deviceId == m_adapter.Desc().deviceId) {
                m_throughput = static_cast<float>(gpu.teraFlops);
                break;
            }
        }
    } else if (m_vendorId == kVendorIntel) {
        m_throughput = EstimateIntelThroughput();
    }
}

float GpuAdapters::EstimateNvidiaThroughput() const
{
    const host::gpu::NvidiaDriverProfile& nvidia = host::gpu::GetSystemProfile().nvidia;
    if (nvidia.enumerateStatus != 0) {
        ReportResult("GpuDevice::EstimateThroughput", nullptr, kResultNvidiaDriverFailed, kLevelError);
        return 0.0f;
    }
    for (const host::gpu::NvidiaDriverProfile::LogicalGpu& gpu : nvidia.logicalGpus) {
        if (gpu.infoStatus != 0) {
            ReportResult("GpuDevice::EstimateThroughput", nullptr, kResultNvidiaDriverFailed, kLevelError);
            continue;
        }
        if (gpu.adapterLuid != m_luid)
            continue;
        if (!gpu.hasPhysicalGpu)
            return 0.0f;
        if (gpu.coreCountStatus != 0) {
            ReportResult("GpuDevice::EstimateThroughput", nullptr, kResultNvidiaDriverFailed, kLevelError);
            return 0.0f;
        }
        const uint32_t clock = gpu.boostClockKHz != 0 ? gpu.boostClockKHz : gpu.baseClockKHz;
        return static_cast<float>(static_cast<double>(gpu.coreCount) * clock * 2.0 / 1e9);
    }
    return 0.0f;
}

float GpuAdapters::EstimateIntelThroughput() const
{
    const host::gpu::IntelExtensionsProfile& intel = host::gpu::GetSystemProfile().intel;
    if (!intel.libraryPresent)
        return 0.0f;
    // The newest extension version: each taken one is at least the previous in every part.
    const host::gpu::IntelExtensionsProfile::Version* chosen = nullptr;
    for (const host::gpu::IntelExtensionsProfile::Version& version : intel.versions) {
        if (chosen == nullptr ||
            (version.hardwareLevel >= chosen->hardwareLevel && version.interfaceVersion >= chosen->interfaceVersion &&
             version.revision >= chosen->revision))
            chosen = &version;
    }
    if (chosen == nullptr || intel.createContextStatus != 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(intel.euCount) * intel.maxFrequencyMhz * 16.0 / 1e6);
}

void GpuAdapters::ReleaseFactory()
{
    m_adapter = host::gpu::Adapter();
    m_hasAdapter = false;
    m_factory.reset();
    if (m_frameworkFactory != nullptr && m_framework != nullptr)
        m_framework->ReleaseFrameworkFactory();
    m_frameworkFactory = nullptr;
}

void GpuAdapters::ReleaseVendorInterfaces()
{
    if (m_vendorId == kVendorNvidia && host::gpu::GetSystemProfile().nvidia.unloadStatus != 0)
        ReportResult("GpuDevice::ReleaseNativeDevice", nullptr, kResultNvidiaDriverFailed, kLevelError);
    m_amdGpuInfo.reset();
    m_amdContext = false;
}
