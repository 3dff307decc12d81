#include "host/gpu/SystemProfile.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace host::gpu {
namespace {

std::unique_ptr<SystemProfile> g_systemProfile;
uint64_t g_adapterGeneration = 1;

OutputProfile MakeOutputProfile(uint32_t number, int32_t x, int32_t y, int32_t width, int32_t height)
{
    OutputProfile output;
    output.deviceName = "\\\\.\\DISPLAY" + std::to_string(number);
    output.left = x;
    output.top = y;
    output.right = x + width;
    output.bottom = y + height;
    return output;
}

DisplayModeDesc MakeModeDesc(int32_t width, int32_t height, int32_t hertz)
{
    DisplayModeDesc mode;
    mode.width = static_cast<uint32_t>(width);
    mode.height = static_cast<uint32_t>(height);
    mode.refreshNumerator = static_cast<uint32_t>(hertz > 0 ? hertz : 60);
    mode.refreshDenominator = 1;
    mode.format = 28;  // R8G8B8A8_UNORM
    return mode;
}

// One display: its output on the adapter, its path and its monitor's current mode.
void AddDisplay(SystemProfile& system, uint32_t number, const OutputProfile& output, const char* monitorName,
                uint32_t hertz)
{
    AdapterProfile& adapter = system.adapters.front();
    adapter.outputs.push_back(output);
    DisplayPath path;
    path.sourceName = output.deviceName;
    path.targetId = number;
    path.adapterId = static_cast<uint32_t>(adapter.luid >> 32);
    path.monitorName = monitorName != nullptr ? monitorName : "";
    system.display.paths.push_back(path);
    system.display.targetModes.push_back({number, path.adapterId, hertz, 1});
    system.display.devices.push_back({output.deviceName, adapter.description});
}

}  // namespace

SystemProfile MakeDesktopSystemProfile()
{
    SystemProfile system;
    system.adapters.emplace_back();
    const int displays = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetNumVideoDisplays() : 0;
    for (int display = 0; display < displays; ++display) {
        SDL_Rect bounds;
        SDL_DisplayMode current;
        if (SDL_GetDisplayBounds(display, &bounds) != 0 || SDL_GetCurrentDisplayMode(display, &current) != 0)
            continue;
        const uint32_t number = static_cast<uint32_t>(display) + 1;
        OutputProfile output = MakeOutputProfile(number, bounds.x, bounds.y, bounds.w, bounds.h);
        const int modes = SDL_GetNumDisplayModes(display);
        for (int index = 0; index < modes; ++index) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(display, index, &mode) == 0)
                output.modes.push_back(MakeModeDesc(mode.w, mode.h, mode.refresh_rate));
        }
        if (output.modes.empty())
            output.modes.push_back(MakeModeDesc(current.w, current.h, current.refresh_rate));
        const uint32_t hertz = current.refresh_rate > 0 ? static_cast<uint32_t>(current.refresh_rate) : 60;
        AddDisplay(system, number, output, SDL_GetDisplayName(display), hertz);
    }
    if (system.adapters.front().outputs.empty()) {
        OutputProfile output = MakeOutputProfile(1, 0, 0, 1920, 1080);
        output.modes.push_back(MakeModeDesc(1920, 1080, 60));
        AddDisplay(system, 1, output, "Generic Monitor", 60);
    }
    return system;
}

const SystemProfile& GetSystemProfile()
{
    return EditSystemProfile();
}

SystemProfile& EditSystemProfile()
{
    if (g_systemProfile == nullptr)
        g_systemProfile = std::make_unique<SystemProfile>(MakeDesktopSystemProfile());
    return *g_systemProfile;
}

void ResetSystemProfile()
{
    g_systemProfile.reset();
    SignalAdaptersChanged();
}

void SignalAdaptersChanged()
{
    ++g_adapterGeneration;
}

uint64_t AdapterGeneration()
{
    return g_adapterGeneration;
}

const OutputProfile* FindCurrentOutput(const std::string& deviceName)
{
    for (const AdapterProfile& adapter : GetSystemProfile().adapters)
        for (const OutputProfile& output : adapter.outputs)
            if (output.deviceName == deviceName)
                return &output;
    return nullptr;
}

}  // namespace host::gpu
