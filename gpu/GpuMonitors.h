#pragma once
// Monitors and display modes of an adapter, as the settings screens list them and the window
// code looks them up: the outputs with their monitors' names and current refresh rates, the
// display modes of one output (HDR modes too where the output shows HDR), an output's identity
// and refresh rate. Over the device's factory and the machine's display configuration; main
// thread.
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuDisplayModes.h"
#include "host/gpu/Output.h"

#include <cstdint>
#include <string>
#include <vector>

class GpuAdapters;

namespace host::gpu {
class Adapter;
}

// One output of an adapter and the monitor on it.
struct MonitorInfo {
    std::string deviceName;   // the output's display device name
    std::string monitorName;  // the monitor's own name, or the display device's description
    uint64_t outputId = 0;
    RefreshRate refreshRate;  // of the monitor's current mode; 0/0 when unknown
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The output's identity: a 64-bit FNV-1 hash of its device name as UTF-16 (at most 32 units, no
// terminator); 0 without an output.
uint64_t GetOutputId(const host::gpu::Output* output);
// The adapter's output with that id, else its first output; false when it has none.
bool FindOutput(const host::gpu::Adapter& adapter, uint64_t outputId, host::gpu::Output* output);
// The refresh rate of the monitor on the output, from the display configuration; the desktop's
// when the configuration does not say.
RefreshRate GetOutputRefreshRate(const host::gpu::Output& output);

// The outputs of the adapter with that key; false without a factory, without that adapter or
// without display configuration data.
bool EnumerateMonitors(const GpuAdapters& adapters, std::vector<MonitorInfo>& monitors, uint64_t adapterKey);
// The display modes of the output with that id (or the adapter's first output): the RGBA8 modes,
// then for an HDR output the 10-bit modes, each in the output's order; modes that scale are left
// out. False when the adapter or an output is missing.
bool GetDisplayModes(const GpuAdapters& adapters, std::vector<DisplayModeInfo>& modes, uint64_t adapterKey,
                     uint64_t outputId);
