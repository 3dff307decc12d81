#pragma once
// The system configuration record of the system save: the display block and the graphics
// block's frame-rate limit, with their defaults. The start-up reads it before the window exists
// (ReadStartupConfig); the save data's readers and writers fill and store it. A plain record.
#include <cstdint>

// Window types of the display block.
constexpr int32_t kWindowTypeWindowed = 1;
constexpr int32_t kWindowTypeBorderless = 2;
constexpr int32_t kWindowTypeFullscreen = 3;

struct DisplaySettings {
    int32_t windowType = kWindowTypeBorderless;  // "windowType_"
    uint16_t width = 0;                          // "width_"; 0: not chosen
    uint16_t height = 0;                         // "height_"
    uint8_t monitorIndex = 0;                    // "monitorIndex_"
    bool isFullscreenHdr = false;                // "isFullscreenHDR_"
    bool isFullscreenStereo = false;             // "isFullscreenStereo_"
    bool isDisableVSync = false;                 // "isDisableVSync_"
    uint64_t adapterId = 0;                      // "adapterId_"
    uint64_t fullscreenOutputId = 0;             // "fullscreenOutputId_"
    uint32_t refreshRateNumerator = 0;           // "refreshRateNumerator_"
    uint32_t refreshRateDenominator = 0;         // "refreshRateDenominator_"
};

struct GraphicsSettings {
    uint32_t frameRateNumerator = 24000;  // "frameRateNumerator_"
    uint32_t frameRateDenominator = 100;  // "frameRateDenominator_"
    // Options the graphics presets store (A and C), and the low-latency choice the upscaler
    // settings respect (0: low latency may be switched on with frame generation).
    uint8_t presetOptionA = 0;
    uint8_t presetOptionC = 0;
    uint8_t lowLatencyChoice = 0;
};

struct SystemConfiguration {
    DisplaySettings display;
    GraphicsSettings graphics;

    void ResetToDefaults() { *this = SystemConfiguration{}; }
};
