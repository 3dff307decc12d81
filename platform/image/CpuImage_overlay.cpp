// Blending the screenshot overlay into a CpuImage.
#include "platform/image/CpuImage.h"

#include "platform/core/HalfFloat.h"
#include "platform/image/HdrColor.h"
#include "platform/image/ScreenshotOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CpuImage::CompositeOverlay()
{
    if (m_overlay == nullptr || m_overlay->pixels == nullptr || m_pixels == nullptr)
        return;
    const int32_t imageWidth = m_width, imageHeight = m_height;
    const int32_t width = m_overlay->width, height = m_overlay->height;
    const int32_t marginX = m_overlay->marginX, marginY = m_overlay->marginY;
    int32_t column = 0;
    int32_t row = 0;
    const uint8_t anchor = m_overlay->anchor;
    if (anchor <= 2)
        column = marginX;
    else if (anchor <= 5)
        column = (imageWidth - width) / 2;
    else if (anchor <= 8)
        column = imageWidth - marginX - width;
    if (anchor <= 8) {
        if (anchor % 3 == 0)
            row = marginY;
        else if (anchor % 3 == 1)
            row = (imageHeight - height) / 2;
        else
            row = imageHeight - marginY - height;
    }
    column = std::max(column, 0);
    row = std::max(row, 0);
    // An overlay larger than the image (or pushed past it by a margin) is blended only where it
    // covers the image.
    const int32_t blendWidth = std::min(width, imageWidth - column);
    const int32_t blendHeight = std::min(height, imageHeight - row);
    if (blendWidth <= 0 || blendHeight <= 0)
        return;
    uint8_t* destination = m_pixels + static_cast<size_t>(row) * m_rowBytes + static_cast<size_t>(column) * m_bytesPerPixel;
    if (m_targetType == 1)
        CompositeBytes(destination, static_cast<uint32_t>(blendWidth), static_cast<uint32_t>(blendHeight));
    else if (m_targetType == 2 || m_targetType == 3)
        CompositeFloats(destination, static_cast<uint32_t>(blendWidth), static_cast<uint32_t>(blendHeight));
}

void CpuImage::CompositeBytes(uint8_t* destination, uint32_t width, uint32_t height)
{
    if (m_targetChannelsMinusOne == 255)
        return;
    const uint32_t channels = m_targetChannelsMinusOne + 1u;
    const uint8_t* overlayRow = m_overlay->pixels;
    for (uint32_t y = 0; y < height; ++y, overlayRow += m_overlay->rowPitch, destination += m_rowBytes) {
        uint8_t* pixel = destination;
        for (uint32_t x = 0; x < width; ++x, pixel += m_bytesPerPixel) {
            const uint8_t* source = overlayRow + 4 * x;
            const uint32_t alpha = source[3];
            const uint32_t rest = 255 - alpha;
            for (uint32_t j = 0; j < std::min(channels, 3u); ++j) {
                uint8_t& channel = pixel[j * m_bytesPerChannel];
                channel = static_cast<uint8_t>(std::min<uint32_t>(255, (source[j] * alpha + rest * channel) / 255));
            }
        }
    }
}

void CpuImage::CompositeFloats(uint8_t* destination, uint32_t width, uint32_t height)
{
    if (m_targetChannelsMinusOne == 255)
        return;
    const uint32_t channels = std::min(m_targetChannelsMinusOne + 1u, 3u);
    const uint8_t colour = m_requestedColour;
    const bool half = m_targetType == 3;
    const uint8_t* overlayRow = m_overlay->pixels;
    for (uint32_t y = 0; y < height; ++y, overlayRow += m_overlay->rowPitch, destination += m_rowBytes) {
        uint8_t* pixel = destination;
        for (uint32_t x = 0; x < width; ++x, pixel += m_bytesPerPixel) {
            const uint8_t* source = overlayRow + 4 * x;
            const float alpha = source[3] / 255.0f;
            float value[3] = {};
            for (uint32_t j = 0; j < channels; ++j) {
                if (half) {
                    uint16_t bits;
                    std::memcpy(&bits, pixel + j * m_bytesPerChannel, 2);
                    value[j] = HalfToFloat(bits);
                } else {
                    std::memcpy(&value[j], pixel + j * m_bytesPerChannel, 4);
                }
            }
            for (uint32_t j = 0; j < channels; ++j) {
                float v = value[j];
                if (colour == kCpuImagePqColour)
                    v = PqToLinear(v) * 100.0f;
                if (colour == kCpuImageLinearColour || colour == kCpuImagePqColour)
                    v = alpha * std::min(v, 2.6f) + (1.0f - alpha) * v;
                if (colour != kCpuImageSdrColour && v >= 0.0f && v < 1.0f)
                    v = std::sqrt(v);
                v = source[j] / 255.0f * alpha + v * (1.0f - alpha);
                if (colour != kCpuImageSdrColour && v >= 0.0f && v < 1.0f)
                    v = v * v;
                if (colour == kCpuImagePqColour)
                    v = LinearToPq(v / 100.0f);
                if (half) {
                    uint16_t bits;
                    FloatToHalf(&bits, v);
                    std::memcpy(pixel + j * m_bytesPerChannel, &bits, 2);
                } else {
                    std::memcpy(pixel + j * m_bytesPerChannel, &v, 4);
                }
            }
        }
    }
}
