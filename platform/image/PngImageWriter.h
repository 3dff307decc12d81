#pragma once
// PngImageWriter: 8-bit RGB PNG through PngEncoder; the request's value is the compression level
// (above 9 the library's default stays).
#include "platform/image/CpuImage.h"
#include "platform/image/PngCodec.h"

class PngImageWriter final : public CpuImage {
public:
    PngImageWriter() : CpuImage(1, 3) {}
    // The pixels belong to the PNG record, not to the base.
    ~PngImageWriter() override { m_pixels = nullptr; }

    void ReleaseBuffer() override;
    bool PrepareBuffer() override;
    size_t EncodeToMemory(uint8_t* out, size_t capacity) override;
    bool EncodeToFile(ImageOutput& output) override;

    const PngImage& Image() const { return m_image; }

private:
    PngImage m_image;
};
