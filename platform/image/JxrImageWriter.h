#pragma once
// JxrImageWriter: HDR screenshots as JPEG XR (48-bit half-float RGB); the request's value is a
// percentage of quality.
#include "platform/image/CpuImage.h"

class JxrImageWriter final : public CpuImage {
public:
    JxrImageWriter() : CpuImage(2, 6) {}

    bool PrepareBuffer() override;
    size_t EncodeToMemory(uint8_t* out, size_t capacity) override;
    bool EncodeToFile(ImageOutput& output) override;
};
