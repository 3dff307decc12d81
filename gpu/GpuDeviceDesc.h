#pragma once
// GpuDeviceDesc: what the GPU device and its main window are created from. The platform fills it
// with its defaults, the game completes it from its saved configuration (ReadStartupConfig),
// then GpuDevice::Initialize reads it. A plain record.
#include "host/window/WindowSystem.h"

#include <cstdint>

// A display mode for fullscreen: size, refresh rate and the HDR and stereo switches.
struct DisplayModeInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
    uint8_t hdr = 0;
    uint8_t stereo = 0;
};

// Window style bits the device reads.
constexpr uint32_t kWindowStylePopup = 0x80000000u;
constexpr uint32_t kWindowStyleMinimize = 0x20000000u;
constexpr uint32_t kWindowStyleVisible = 0x10000000u;
constexpr uint32_t kWindowStyleOverlappedVisible = 0x10CF0000u;  // overlapped window, visible
constexpr uint32_t kWindowExStyleTopmost = 0x00000008u;

struct GpuDeviceDesc {
    // A position of this value centres the window in that direction.
    static constexpr int32_t kPositionCentred = 2147483647;

    float scale = 1.0f;
    uint32_t backBufferFormat = 660560;  // R8G8B8A8_UNORM
    uint8_t vsync = 1;
    uint32_t frameRateNumerator = 0;  // a zero numerator or denominator: no limit
    uint32_t frameRateDenominator = 60;
    uint64_t adapterKey = 0;
    uint64_t fullscreenOutput = 0;
    DisplayModeInfo displayMode;
    uint32_t width = 1920;  // client size of the main window
    uint32_t height = 1080;
    uint8_t windowMode = 0;  // 0 windowed, 1 borderless on the output, 2 fullscreen
    // The five option bytes of the platform's start-up configuration.
    uint8_t graphicsApi = 2;  // 0 none, 2 the native device
    uint8_t platformByte0 = 0;
    uint8_t upscalerFrameworkOff = 0;
    uint8_t platformByte1 = 0;
    uint8_t pipelineCacheFlag = 0;
    host::WindowProcedure windowProcedure = nullptr;
    const char* windowClassName = "MarovClassName";
    const char* windowTitle = "MarovWindowName";
    host::WindowHandle parentWindow = host::kNoWindow;
    uint32_t icon = 0;  // icon resource; 0 takes the program's own
    uint32_t windowStyle = kWindowStyleOverlappedVisible;
    uint32_t extendedStyle = 0;
    int32_t x = kPositionCentred;
    int32_t y = kPositionCentred;
    const char* applicationName = "Marov";
    uint32_t applicationVersion = 1;
    uint32_t frameworkApplicationValue = 0;
    const char* profileName = nullptr;
    uint32_t descriptorCount = 262144;
    uint32_t commandMemorySize = 0xC00000;
    uint32_t uploadMemorySize = 0xC00000;
    uint32_t recorderCount = 32;
    uint32_t workerStackSize = 0x800000;
    uint8_t parallelTranslation = 1;
    // Device option bits; the game clears 0x20000.
    uint32_t deviceFlags = 0xA1450;
};
