#include "platform/image/CpuImage.h"

#include "platform/image/HdrColor.h"
#include "platform/image/ImageOutput.h"

#include <cstdlib>
#include <cstring>

CpuImage::CpuImage(uint32_t bytesPerChannel, uint32_t bytesPerPixel)
    : m_bytesPerChannel(bytesPerChannel), m_bytesPerPixel(bytesPerPixel)
{
    // The writer's pixels decide what the rows are converted to.
    m_targetType = bytesPerChannel == 1 ? 1 : bytesPerChannel == 2 ? 3 : bytesPerChannel == 4 ? 2 : 0;
}

CpuImage::~CpuImage()
{
    std::free(m_pixels);
}

namespace {

// The width class of a source format family, or -1 for a family an image cannot read.
int CpuImageWidthClass(uint32_t family)
{
    switch (family) {
    case 1: case 3: case 10: return 0;
    case 2: case 5: case 12: return 1;
    case 4: case 11: case 13: case 14: return 2;
    case 7: return 3;
    case 8: return 4;
    default: return -1;
    }
}

} // namespace

bool CpuImage::InitFromTexture(const CpuImageGeometry& geometry, uint8_t requestedColour)
{
    const int widthClass = CpuImageWidthClass((geometry.format >> 16) & 0xFF);
    if (widthClass < 0)
        return false;
    uint8_t step = 0;
    if (geometry.colourMode != requestedColour && geometry.colourMode != 0) {
        if (geometry.colourMode != 3)
            return false;
        if (requestedColour == kCpuImageSdrColour)
            step = 2;
        else if (requestedColour == kCpuImageLinearColour)
            step = 1;
        else if (requestedColour != kCpuImageKeepColour)
            return false;
    }

    uint32_t width = geometry.width;
    uint32_t height = geometry.height;
    if (geometry.atlas == 1) {
        width = uint32_t{geometry.width} * (geometry.depth ? geometry.depth : 1u) *
                (geometry.arraySize ? geometry.arraySize : 1u);
        height = 0;
        for (uint32_t mip = 0; mip < (geometry.mipCount ? geometry.mipCount : 1u); ++mip) {
            const uint32_t mipHeight = geometry.height >> mip;
            height += mipHeight ? mipHeight : 1u;
        }
        if (width > 0xFFFF || height > 0xFFFF)
            return false;
    }

    m_source = geometry;
    m_widthClass = static_cast<uint8_t>(widthClass);
    m_sourceChannels = static_cast<uint8_t>((geometry.format >> 8) & 0xF);
    m_sourceKind = (geometry.format >> 12) & 0xF;
    m_requestedColour = requestedColour;
    m_colorStep = step;
    m_targetChannelsMinusOne = 2;

    m_sourceWidth = static_cast<uint16_t>(width);
    const bool turned = (geometry.orientation & 1) != 0;
    m_width = static_cast<uint16_t>(turned ? height : width);
    m_height = static_cast<uint16_t>(turned ? width : height);
    SetRowBytes(m_bytesPerPixel * m_width, m_bytesPerPixel * m_sourceWidth);
    return true;
}

CpuImageLayout CpuImage::GetLayout(uint32_t mip) const
{
    CpuImageLayout layout;
    layout.channelStride = m_bytesPerChannel;
    layout.pixelStride = m_bytesPerPixel;
    if (m_source.atlas == 1 || mip == 0) {
        layout.rowPitch = m_rowBytes;
        layout.sliceSize = static_cast<uint32_t>(ImageBytes());
        return layout;
    }
    const uint32_t width = m_width >> mip;
    const uint32_t height = m_height >> mip;
    layout.rowPitch = m_bytesPerPixel * (width ? width : 1u);
    layout.sliceSize = layout.rowPitch * (height ? height : 1u);
    return layout;
}

void CpuImage::SetRowBytes(uint32_t rowBytes, uint32_t sourceRowBytes)
{
    m_rowBytes = rowBytes;
    m_sourceRowBytes = sourceRowBytes;
}

void CpuImage::ReleaseBuffer()
{
    std::free(m_pixels);
    m_pixels = nullptr;
}

bool CpuImage::AllocatePixels(size_t size)
{
    ReleaseBuffer();
    if (size == 0) {
        return false;
    }
    m_pixels = static_cast<uint8_t*>(std::aligned_alloc(16, (size + 15) & ~size_t{15}));
    if (m_pixels == nullptr) {
        return false;
    }
    std::memset(m_pixels, 0, size);
    return true;
}

bool CpuImage::EncodeThroughBlock(ImageOutput& output, size_t capacity)
{
    if (m_pixels == nullptr) {
        return false;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(capacity));
    if (block == nullptr) {
        return false;
    }
    size_t size = EncodeToMemory(block, capacity);
    bool written = size != 0 && output.Write(block, size);
    std::free(block);
    return written;
}

bool CpuImage::WriteRow(uint32_t y, const void* row, size_t size)
{
    if (m_pixels == nullptr || y >= m_height || row == nullptr) {
        return false;
    }
    std::memcpy(m_pixels + static_cast<size_t>(y) * m_rowBytes, row,
                size < m_rowBytes ? size : m_rowBytes);
    return true;
}

void CpuImage::ApplyColorStep(float& red, float& green, float& blue) const
{
    if (m_colorStep == 1) {
        PqToLinear(red, green, blue);
        red *= 100.0f;
        green *= 100.0f;
        blue *= 100.0f;
    } else if (m_colorStep == 2) {
        ToneMapHdrToSdr(red, green, blue);
    }
}
