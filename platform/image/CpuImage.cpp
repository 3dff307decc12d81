#include "platform/image/CpuImage.h"

#include "platform/image/ImageOutput.h"

#include <cstdlib>
#include <cstring>

CpuImage::CpuImage(uint32_t bytesPerChannel, uint32_t bytesPerPixel)
    : m_bytesPerChannel(bytesPerChannel), m_bytesPerPixel(bytesPerPixel)
{
}

CpuImage::~CpuImage()
{
    std::free(m_pixels);
}

void CpuImage::InitFromTexture(const CpuImageGeometry& geometry)
{
    m_sourceWidth = geometry.width;
    const bool turned = (geometry.orientation & 1) != 0;
    m_width = turned ? geometry.height : geometry.width;
    m_height = turned ? geometry.width : geometry.height;
    SetRowBytes(m_bytesPerPixel * m_width, m_bytesPerPixel * m_sourceWidth);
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
