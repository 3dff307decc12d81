#include "gpu/GpuMonitors.h"

#include "gpu/GpuAdapters.h"
#include "gpu/names/Fnv1Hash.h"
#include "host/gpu/Adapter.h"
#include "host/gpu/DisplayConfiguration.h"
#include "host/gpu/DxgiFormat.h"
#include "platform/core/Utf8.h"

namespace {

constexpr uint32_t kOutputNameUnits = 32;

const host::gpu::DisplayTargetMode* FindTargetMode(const host::gpu::DisplayConfiguration& configuration,
                                                   const host::gpu::DisplayPath& path)
{
    for (const host::gpu::DisplayTargetMode& mode : configuration.targetModes)
        if (mode.targetId == path.targetId && mode.adapterId == path.adapterId)
            return &mode;
    return nullptr;
}

void AppendModesOfFormat(const host::gpu::Output& output, uint32_t format, std::vector<DisplayModeInfo>& modes)
{
    uint32_t count = 0;
    if (host::gpu::Failed(output.GetDisplayModeList(format, 0, &count, nullptr)) || count == 0)
        return;
    std::vector<host::gpu::DisplayModeDesc> listed(count);
    if (host::gpu::Failed(output.GetDisplayModeList(format, 0, &count, listed.data())))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const host::gpu::DisplayModeDesc& desc = listed[i];
        if (desc.scaling != 0)
            continue;
        DisplayModeInfo mode;
        mode.width = desc.width;
        mode.height = desc.height;
        mode.refreshNumerator = desc.refreshNumerator;
        mode.refreshDenominator = desc.refreshDenominator;
        mode.hdr = format == host::gpu::kFormatR10G10B10A2Unorm ? 1 : 0;
        mode.stereo = desc.stereo ? 1 : 0;
        modes.push_back(mode);
    }
}

}  // namespace

uint64_t GetOutputId(const host::gpu::Output* output)
{
    if (output == nullptr)
        return 0;
    char16_t name[kOutputNameUnits + 1] = {};
    const size_t units = Utf8ToWide(output->Desc().deviceName.c_str(), name, kOutputNameUnits + 1);
    uint8_t bytes[kOutputNameUnits * 2];
    for (size_t unit = 0; unit < units; ++unit) {
        bytes[unit * 2] = static_cast<uint8_t>(name[unit] & 0xFF);
        bytes[unit * 2 + 1] = static_cast<uint8_t>(name[unit] >> 8);
    }
    return Fnv1Hash64(bytes, units * 2);
}

bool FindOutput(const host::gpu::Adapter& adapter, uint64_t outputId, host::gpu::Output* output)
{
    host::gpu::Output candidate;
    for (uint32_t index = 0; adapter.EnumOutputs(index, &candidate) == host::gpu::kOk; ++index) {
        if (GetOutputId(&candidate) == outputId) {
            *output = candidate;
            return true;
        }
    }
    return adapter.EnumOutputs(0, output) == host::gpu::kOk;
}

RefreshRate GetOutputRefreshRate(const host::gpu::Output& output)
{
    host::gpu::DisplayConfiguration configuration;
    if (host::gpu::QueryDisplayConfiguration(configuration)) {
        for (const host::gpu::DisplayPath& path : configuration.paths) {
            if (path.sourceName != output.Desc().deviceName)
                continue;
            if (const host::gpu::DisplayTargetMode* mode = FindTargetMode(configuration, path))
                return {mode->vsyncNumerator, mode->vsyncDenominator};
            break;
        }
    }
    return GetDesktopRefreshRate();
}

bool EnumerateMonitors(const GpuAdapters& adapters, std::vector<MonitorInfo>& monitors, uint64_t adapterKey)
{
    monitors.clear();
    host::gpu::Adapter adapter;
    if (adapters.GetFactory() == nullptr || !adapters.GetAdapter(adapterKey, &adapter))
        return false;
    host::gpu::DisplayConfiguration configuration;
    if (!host::gpu::QueryDisplayConfiguration(configuration))
        return false;
    host::gpu::Output output;
    for (uint32_t index = 0; adapter.EnumOutputs(index, &output) == host::gpu::kOk; ++index) {
        const host::gpu::OutputProfile& desc = output.Desc();
        MonitorInfo monitor;
        monitor.deviceName = desc.deviceName;
        monitor.outputId = GetOutputId(&output);
        const host::gpu::DisplayPath* target = nullptr;
        for (const host::gpu::DisplayPath& path : configuration.paths) {
            if (path.sourceName == desc.deviceName && path.targetNameReadable) {
                target = &path;
                break;
            }
        }
        if (target != nullptr && !target->friendlyNameForced) {
            monitor.monitorName = target->monitorName;
            if (const host::gpu::DisplayTargetMode* mode = FindTargetMode(configuration, *target))
                monitor.refreshRate = {mode->vsyncNumerator, mode->vsyncDenominator};
        } else {
            monitor.monitorName = host::gpu::GetDisplayDeviceDescription(desc.deviceName);
        }
        monitor.left = desc.left;
        monitor.top = desc.top;
        monitor.right = desc.right;
        monitor.bottom = desc.bottom;
        monitors.push_back(monitor);
    }
    return true;
}

bool GetDisplayModes(const GpuAdapters& adapters, std::vector<DisplayModeInfo>& modes, uint64_t adapterKey,
                     uint64_t outputId)
{
    modes.clear();
    host::gpu::Adapter adapter;
    host::gpu::Output output;
    if (!adapters.GetAdapter(adapterKey, &adapter) || !FindOutput(adapter, outputId, &output))
        return false;
    const bool hdrCapable =
        output.HasExtendedInterface() && output.ColorSpace() == host::gpu::kColorSpaceRgbFullG2084P2020;
    AppendModesOfFormat(output, host::gpu::kFormatR8G8B8A8Unorm, modes);
    if (hdrCapable)
        AppendModesOfFormat(output, host::gpu::kFormatR10G10B10A2Unorm, modes);
    return true;
}
