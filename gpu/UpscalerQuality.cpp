#include "gpu/UpscalerQuality.h"

#include "gpu/Upscaler.h"

#include <algorithm>

namespace {

constexpr uint64_t kFullHdPixels = 2073600;  // 1920 x 1080
constexpr uint64_t kQhdPixels = 3686400;     // 2560 x 1440
constexpr uint64_t kUhdPixels = 8294400;     // 3840 x 2160

uint64_t Pixels(uint32_t width, uint32_t height)
{
    return uint64_t{width} * height;
}

}  // namespace

uint32_t DlssModeForQuality(uint8_t quality, uint32_t outputWidth, uint32_t outputHeight)
{
    static constexpr uint32_t kByType[6] = {6, 5, 3, 2, 1, 4};
    if (quality < 6)
        return kByType[quality];
    if (quality != kUpscalerQualityAutomatic)
        return 0;
    const uint64_t pixels = Pixels(outputWidth, outputHeight);
    if (pixels < kFullHdPixels)
        return 6;
    if (pixels <= kQhdPixels)
        return 3;
    return pixels <= kUhdPixels ? 1 : 4;
}

uint32_t FsrModeForQuality(uint8_t quality, uint32_t outputWidth, uint32_t outputHeight)
{
    switch (quality) {
    case 0: return 0;
    case 2: return 1;
    case 4: return 3;
    case 5: return 4;
    case kUpscalerQualityAutomatic: {
        const uint64_t pixels = Pixels(outputWidth, outputHeight);
        if (pixels < kFullHdPixels)
            return 1;
        if (pixels <= kQhdPixels)
            return 2;
        return pixels <= kUhdPixels ? 3 : 4;
    }
    default: return 2;
    }
}

uint32_t XessSettingForQuality(uint8_t quality, uint32_t outputWidth, uint32_t outputHeight, uint8_t supportedMask)
{
    static constexpr uint32_t kByType[7] = {106, 104, 103, 102, 101, 100, 105};
    if (quality == kUpscalerQualityAutomatic)
        return Pixels(outputWidth, outputHeight) < kQhdPixels ? 102 : 101;
    if (quality >= 7 || (supportedMask & (1u << quality)) == 0)
        return 101;
    return kByType[quality];
}

UpscalerRectangle LetterboxedRectangle(uint32_t windowWidth, uint32_t windowHeight)
{
    UpscalerRectangle rectangle;
    rectangle.width = std::min<uint32_t>(windowWidth, static_cast<uint32_t>(uint64_t{windowHeight} * 16 / 9));
    rectangle.height = static_cast<uint32_t>(uint64_t{rectangle.width} * 9 / 16);
    rectangle.x = (windowWidth - rectangle.width) / 2;
    rectangle.y = (windowHeight - std::min(rectangle.height, windowHeight)) / 2;
    return rectangle;
}
