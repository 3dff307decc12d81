#include "gpu/capture/DdsCapture.h"

#include "data/storage/FileReader.h"
#include "gpu/format/GpuFormat.h"
#include "gpu/format/GpuSizeRules.h"

#include <algorithm>
#include <cstring>
#include <new>

bool DdsCapture::BuildHeader(const CaptureTexture& texture, uint32_t format)
{
    const bool volume = texture.dimension == 3;
    const bool cube = texture.dimension == 4;
    const uint32_t mips = std::max<uint32_t>(texture.mipCount, 1);
    const uint32_t depth = volume ? std::max<uint32_t>(texture.depth, 1) : 1;
    const uint32_t slices = std::max<uint32_t>(texture.arraySize, 1);

    m_header = DdsHeader{};
    m_header.flags = 0xF | (mips >= 2 ? 0x20000u : 0u) | (volume ? 0x800000u : 0u);
    m_header.height = texture.height;
    m_header.width = texture.width;
    m_header.pitchOrLinearSize = GetRowPitch(format, texture.width, 0);
    m_header.depth = volume ? depth : 0;
    m_header.mipMapCount = mips;
    m_header.pixelFormat.flags = kDdsFourCcFlag;
    m_header.pixelFormat.fourCC = kDdsDx10;
    m_header.caps = (mips >= 2 ? 0x401008u : 0x1000u) | (volume || cube ? 8u : 0u);
    m_header.caps2 = volume ? 0x200000u : cube ? 0xFE00u : 0u;

    m_dx10 = DdsHeaderDx10{};
    m_dx10.dxgiFormat = GpuFormatToDxgi(format);
    m_dx10.resourceDimension = texture.dimension == 1 ? 2 : volume ? 4 : 3;
    m_dx10.miscFlag = cube ? 4 : 0;
    m_dx10.arraySize = cube ? slices / 6 : slices;

    uint64_t size = 0;
    for (uint32_t mip = 0; mip < mips; ++mip)
        size += GetSubresourceSize(format, texture.width, texture.height, depth, mip);
    size *= volume ? 1 : slices;
    if (size > UINT32_MAX)
        return false;
    m_format = format;
    m_imageSize = static_cast<uint32_t>(size);
    try {
        m_pixels.assign(m_imageSize, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool DdsCapture::CopyFromReadback(const CpuImageReadback& readback)
{
    if (readback.data == nullptr || m_pixels.size() != m_imageSize)
        return false;
    const bool dx10 = (m_header.pixelFormat.flags & kDdsFourCcFlag) != 0 && m_header.pixelFormat.fourCC == kDdsDx10;
    uint32_t slices = dx10 ? std::max<uint32_t>(m_dx10.arraySize, 1) : 1;
    if (dx10 && (m_dx10.miscFlag & 4) != 0)
        slices *= 6;
    const uint32_t mips = (m_header.flags & 0x20000) != 0 ? std::max<uint32_t>(m_header.mipMapCount, 1) : 1;
    const uint32_t depth = (m_header.flags & 0x800000) != 0 ? std::max<uint32_t>(m_header.depth, 1) : 1;

    // Both sides are walked once for their sizes before anything is copied: neither the read-back
    // nor the capture memory is read or written past its end.
    uint64_t sourceNeeded = 0, destinationNeeded = 0;
    for (uint32_t pass = 0; pass < 2; ++pass) {
        const uint8_t* source = readback.data;
        uint8_t* destination = m_pixels.data();
        for (uint32_t slice = 0; slice < slices; ++slice) {
            for (uint32_t mip = 0; mip < mips; ++mip) {
                const uint32_t mipDepth = std::max(1u, depth >> mip);
                const uint32_t rowPitch = GetRowPitch(m_format, m_header.width, mip);
                const uint32_t sliceSize = GetSliceSize(m_format, m_header.width, m_header.height, mip);
                const uint32_t size = GetSubresourceSize(m_format, m_header.width, m_header.height, depth, mip);
                if (rowPitch == 0)
                    return false;
                // Rows of texels (or of blocks) of one depth slice.
                const uint32_t rows = sliceSize / rowPitch;
                const size_t sourcePitch = (size_t{rowPitch} + 255) & ~size_t{255};
                if (pass == 0) {
                    sourceNeeded += uint64_t{mipDepth} * rows * sourcePitch;
                    destinationNeeded += size;
                    continue;
                }
                for (uint32_t depthSlice = 0; depthSlice < mipDepth; ++depthSlice) {
                    for (uint32_t row = 0; row < rows; ++row) {
                        std::memcpy(destination + size_t{depthSlice} * sliceSize + size_t{row} * rowPitch,
                                    source + (size_t{depthSlice} * rows + row) * sourcePitch, std::min<size_t>(rowPitch, sourcePitch));
                    }
                }
                source += size_t{mipDepth} * rows * sourcePitch;
                destination += size;
            }
        }
        if (pass == 0 && (sourceNeeded > readback.size || destinationNeeded > m_pixels.size()))
            return false;
    }
    return true;
}

bool DdsCapture::WriteTo(FileReader& file)
{
    const uint32_t magic = 0x20534444;  // "DDS "
    if (Failed(file.Write(&magic, 4)) || Failed(file.Write(&m_header, sizeof m_header)))
        return false;
    const bool dx10 = (m_header.pixelFormat.flags & kDdsFourCcFlag) != 0 && m_header.pixelFormat.fourCC == kDdsDx10;
    if (dx10 && Failed(file.Write(&m_dx10, sizeof m_dx10)))
        return false;
    return m_pixels.empty() || Succeeded(file.Write(m_pixels.data(), m_pixels.size()));
}
