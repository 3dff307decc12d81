#pragma once
// How a texture read back to the CPU becomes a file: the encoder kind (0 BMP, 1 JPEG, 2 PNG,
// 3 DDS, 5 JPEG XR, 6 JPEG XL), the orientation (quarter turns) and overlay flag of the image, and
// the quality (JPEG, JPEG XR, JPEG XL) or compression level (PNG; 255 keeps the library's).
#include <cstdint>

struct ImageEncoderSettings {
    enum Kind : uint8_t { kBmp = 0, kJpeg = 1, kPng = 2, kDds = 3, kJpegXr = 5, kJpegXl = 6 };

    uint8_t kind = kPng;
    uint8_t orientation = 0;
    uint8_t overlay = 0;
    uint8_t quality = 255;

    // The defaults of a kind: quality 75 for the lossy kinds, the library's level for PNG.
    static ImageEncoderSettings Create(uint8_t kind)
    {
        ImageEncoderSettings settings;
        settings.kind = kind;
        settings.quality = (kind == kJpeg || kind == kJpegXr || kind == kJpegXl) ? 75 : kind == kPng ? 255 : 0;
        return settings;
    }
};
