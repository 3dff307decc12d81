#pragma once
// JxlImageWriter: HDR screenshots as JPEG XL (16-bit half-float RGB, BT.2100 primaries, PQ) over
// the libjxl shared libraries, opened at run time: without them the writer cannot be made.
#include "platform/image/CpuImage.h"

#include <memory>

class JxlImageWriter final : public CpuImage {
public:
    // Null when the libraries are missing or the encoder cannot be set up.
    static std::unique_ptr<JxlImageWriter> Create(uint8_t quality);
    ~JxlImageWriter() override;

    // The encoder's distance for a quality (clamped to 0 to 100; below 1 counts as 0).
    static float DistanceFromQuality(int quality);

    void ReleaseBuffer() override;
    bool PrepareBuffer() override;
    // Needs the image size: call after InitFromTexture.
    size_t EncodeToMemory(uint8_t* out, size_t capacity) override;
    bool EncodeToFile(ImageOutput& output) override;

    struct Library;

private:
    JxlImageWriter();
    std::unique_ptr<Library> m_library;
};
