#pragma once
// The machine's display configuration as the device layer reads it: the active display paths
// (which output shows on which monitor, and the monitor's own name), the current mode of each
// monitor, the display devices' descriptions, and the primary display's vertical refresh in
// whole hertz as the desktop reports it (0 or 1 mean the hardware default). Defaults come from
// SDL's displays (one 60 Hz display without video); tests set their own through the system
// profile. Not thread-safe: set up and read on the main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace host::gpu {

struct DisplayPath {
    std::string sourceName;  // the output's display device name
    uint32_t targetId = 0;
    uint32_t adapterId = 0;  // high part of the adapter's LUID
    bool targetNameReadable = true;
    std::string monitorName;  // the monitor's friendly name
    bool friendlyNameForced = false;
};

// The current mode of one monitor (a target of a path).
struct DisplayTargetMode {
    uint32_t targetId = 0;
    uint32_t adapterId = 0;
    uint32_t vsyncNumerator = 0;
    uint32_t vsyncDenominator = 0;
};

struct DisplayDevice {
    std::string name;         // display device name
    std::string description;  // the display device's own description
};

struct DisplayConfiguration {
    bool readable = true;  // false: the configuration cannot be read
    std::vector<DisplayPath> paths;
    std::vector<DisplayTargetMode> targetModes;
    std::vector<DisplayDevice> devices;
};

// The active paths and their target modes; false when the configuration cannot be read.
bool QueryDisplayConfiguration(DisplayConfiguration& configuration);
// The description of the display device with that name; empty when there is none.
std::string GetDisplayDeviceDescription(const std::string& deviceName);

uint32_t GetDesktopVerticalRefresh();
// A value for tests; kUseDesktop returns to the machine's answer.
constexpr uint32_t kUseDesktop = UINT32_MAX;
void SetDesktopVerticalRefresh(uint32_t hertz);

}  // namespace host::gpu
