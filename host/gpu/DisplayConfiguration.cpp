#include "host/gpu/DisplayConfiguration.h"

#include "host/gpu/SystemProfile.h"

#include <SDL.h>

namespace host::gpu {
namespace {
uint32_t g_desktopRefreshOverride = kUseDesktop;
// Without a video system there is no desktop: the common 60 Hz stands in.
constexpr uint32_t kRefreshWithoutVideo = 60;
}  // namespace

uint32_t GetDesktopVerticalRefresh()
{
    if (g_desktopRefreshOverride != kUseDesktop)
        return g_desktopRefreshOverride;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return kRefreshWithoutVideo;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate < 0)
        return kRefreshWithoutVideo;
    return static_cast<uint32_t>(mode.refresh_rate);
}

void SetDesktopVerticalRefresh(uint32_t hertz)
{
    g_desktopRefreshOverride = hertz;
}

}  // namespace host::gpu

namespace host::gpu {

bool QueryDisplayConfiguration(DisplayConfiguration& configuration)
{
    const DisplayConfiguration& current = GetSystemProfile().display;
    if (!current.readable) {
        configuration = DisplayConfiguration();
        configuration.readable = false;
        return false;
    }
    configuration = current;
    return true;
}

std::string GetDisplayDeviceDescription(const std::string& deviceName)
{
    for (const DisplayDevice& device : GetSystemProfile().display.devices)
        if (device.name == deviceName)
            return device.description;
    return {};
}

}  // namespace host::gpu
