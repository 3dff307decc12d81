#pragma once
// DdsCapture: a texture read back to the CPU and written as a DDS file with its texels as they
// are: the magic "DDS ", the 124-byte header, the 20-byte DX10 extension (when the header names
// it) and every mip of every slice packed without row padding.
#include "gpu/capture/CaptureTexture.h"
#include "gpu/capture/ReadbackCapture.h"

#include <vector>

struct DdsPixelFormat {
    uint32_t size = 32;
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t masks[4] = {};
};

struct DdsHeader {
    uint32_t size = 124;
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pitchOrLinearSize = 0;
    uint32_t depth = 0;
    uint32_t mipMapCount = 0;
    uint32_t reserved1[11] = {};
    DdsPixelFormat pixelFormat;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t caps4 = 0;
    uint32_t reserved2 = 0;
};
static_assert(sizeof(DdsHeader) == 124);

struct DdsHeaderDx10 {
    uint32_t dxgiFormat = 0;
    uint32_t resourceDimension = 0;
    uint32_t miscFlag = 0;
    uint32_t arraySize = 0;
    uint32_t miscFlags2 = 0;
};
static_assert(sizeof(DdsHeaderDx10) == 20);

constexpr uint32_t kDdsFourCcFlag = 4;
constexpr uint32_t kDdsDx10 = 0x30315844;  // "DX10"

class DdsCapture final : public ReadbackCapture {
public:
    // Fills the header from the texture and sizes the capture memory; false when the texture's
    // size does not fit the header's 32-bit sizes.
    bool BuildHeader(const CaptureTexture& texture, uint32_t format);
    // Copies the read-back texels (rows padded to 256 bytes, every mip of every slice in turn)
    // into the capture memory; false when the read-back is shorter than the texture.
    bool CopyFromReadback(const CpuImageReadback& readback);

    DdsHeader& Header() { return m_header; }
    DdsHeaderDx10& HeaderDx10() { return m_dx10; }
    uint32_t ImageSize() const { return m_imageSize; }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }

private:
    bool Take(const CpuImageReadback& readback) override { return CopyFromReadback(readback); }
    bool WriteTo(FileReader& file) override;

    DdsHeader m_header;
    DdsHeaderDx10 m_dx10;
    uint32_t m_format = 0;
    uint32_t m_imageSize = 0;
    std::vector<uint8_t> m_pixels;
};
