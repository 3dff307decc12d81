// Adapter choice and driver checks of the native device, over the device's adapter list.
#include "gpu/NativeGpuDevice.h"

#include "gpu/StreamlineUpscaler.h"
#include "host/gpu/Device.h"
#include "online/Storefront.h"

namespace {

void ReportAdapterError(void* device, int32_t hresult)
{
    static_cast<NativeGpuDevice*>(device)->ReportDeviceError(hresult);
}

}  // namespace

Result NativeGpuDevice::EnumerateAdapters()
{
    m_adapters.SetErrorReport(ReportAdapterError, this);
    return m_adapters.EnumerateAdapters() ? kResultOk : kResultGraphicsCardNotSupported;
}

Result NativeGpuDevice::SelectAdapter()
{
    const bool selected =
        m_adapters.SelectAdapter(m_adapterKey, m_frameworkApplicationValue, m_frameworkOff, &m_featureLevel);
    m_tearingSupported = m_adapters.TearingSupported() ? 1 : 0;
    return selected ? kResultOk : kResultNativeDeviceFailed;
}

Result NativeGpuDevice::CheckDriver()
{
    return m_adapters.CheckDriver(m_profileName);
}

host::gpu::HResult NativeGpuDevice::CreateDeviceOnAdapter()
{
    return m_adapters.CreateDevice(m_featureLevel, m_applicationName, m_applicationVersion, &m_native);
}

void NativeGpuDevice::EstimateThroughput()
{
    m_adapters.EstimateThroughput(IsSteamRunningOnSteamDeck());
}

Result NativeGpuDevice::CheckCapabilities()
{
    const StreamlineUpscaler* framework = Framework();
    const bool frameGeneration =
        framework != nullptr && (framework->Capabilities() & Upscaler::kCapabilityFrameGeneration) != 0;
    return GpuAdapters::CheckCapabilities(*m_native, frameGeneration, &m_capabilities)
               ? kResultOk
               : kResultGraphicsCardNotSupported;
}

bool NativeGpuDevice::EnumerateMonitors(std::vector<MonitorInfo>& monitors, uint64_t adapterKey) const
{
    return ::EnumerateMonitors(m_adapters, monitors, adapterKey);
}

bool NativeGpuDevice::GetDisplayModes(std::vector<DisplayModeInfo>& modes, uint64_t adapterKey, uint64_t outputId) const
{
    return ::GetDisplayModes(m_adapters, modes, adapterKey, outputId);
}
