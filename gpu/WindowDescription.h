#pragma once
// The description of the game window that the GPU device creates: filled by the platform,
// completed by the game from its saved configuration.
#include "host/window/WindowSystem.h"

#include <cstdint>

struct WindowDescription {
    static constexpr int32_t kPositionNotSet = 0x7FFFFFFF;

    const char* className = "";
    const char* windowName = "";
    const char* title = "";  // the caption shown to the user
    host::WindowProcedure procedure = nullptr;
    int32_t clientWidth = 1920;
    int32_t clientHeight = 1080;
    uint32_t style = 0x10CF0000;  // overlapped window, visible
    uint32_t extendedStyle = 0;
    int32_t x = kPositionNotSet;
    int32_t y = kPositionNotSet;
    uint8_t deviceSettings[5] = {};
    float scale = 1.0f;
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 60;
    uint32_t bufferSizes[2] = {0xC00000, 0xC00000};
    uint32_t values[4] = {32, 0x800000, 1, 0x40000};
    uint32_t iconResource = 0;
    int32_t windowMode = 0;  // 0 windowed
    bool minimised = false;
};
