#pragma once
// The player's upscaler quality type (kUpscalerQuality..., Upscaler.h) in each vendor library's
// own terms. Automatic (255) chooses by the output's pixel count. Pure functions; any thread.
#include <cstdint>

// The DLSS mode: 0 off, 1 maximum performance, 2 balanced, 3 maximum quality, 4 ultra
// performance, 5 ultra quality, 6 anti-aliasing only; types without a mode give 0.
uint32_t DlssModeForQuality(uint8_t quality, uint32_t outputWidth, uint32_t outputHeight);
// The FSR quality mode: 0 native anti-aliasing, 1 quality, 2 balanced, 3 performance, 4 ultra
// performance; the types FSR has no mode of give balanced.
uint32_t FsrModeForQuality(uint8_t quality, uint32_t outputWidth, uint32_t outputHeight);
// The XeSS quality setting: 100 ultra performance to 106 anti-aliasing; types outside
// `supportedMask` give 101 (performance).
uint32_t XessSettingForQuality(uint8_t quality, uint32_t outputWidth, uint32_t outputHeight,
                               uint8_t supportedMask = 0x7F);

// The largest 16:9 rectangle centred in a window (frame generation's interface rectangle).
struct UpscalerRectangle {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
UpscalerRectangle LetterboxedRectangle(uint32_t windowWidth, uint32_t windowHeight);
