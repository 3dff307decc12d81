#pragma once
// JpegImageWriter: 8-bit RGB JPEG through libjpeg at the request's quality (baseline tables).
#include "platform/image/CpuImage.h"

class JpegImageWriter final : public CpuImage {
public:
    JpegImageWriter() : CpuImage(1, 3) {}

    bool PrepareBuffer() override;
    size_t EncodeToMemory(uint8_t* out, size_t capacity) override;
    bool EncodeToFile(ImageOutput& output) override;
};
