#pragma once
// ScreenshotOverlay: a picture (RGBA8) blended into screenshots at an anchor: 0-2 left, 3-5
// centred, 6-8 right columns; 0, 3, 6 top, 1, 4, 7 centred, 2, 5, 8 bottom rows; the margins
// move it in from the edges it is anchored to. Owned by the GPU device, filled once by the UI;
// without pixels nothing is blended.
#include <cstdint>

struct ScreenshotOverlay {
    const uint8_t* pixels = nullptr;
    uint32_t rowPitch = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t anchor = 8;
    int16_t marginX = 0;
    int16_t marginY = 0;
};
