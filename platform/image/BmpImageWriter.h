#pragma once
// BmpImageWriter: 24-bit BMP, rows stored top to bottom, each padded to a multiple of 4 bytes.
#include "platform/image/CpuImage.h"

class BmpImageWriter final : public CpuImage {
public:
    static constexpr uint32_t kHeaderSize = 54;

    BmpImageWriter() : CpuImage(1, 3) {}

    bool PrepareBuffer() override;
    size_t EncodeToMemory(uint8_t* out, size_t capacity) override;
    bool EncodeToFile(ImageOutput& output) override;

    // 54 + padded row size x height.
    size_t FileSize() const { return kHeaderSize + ImageBytes(); }

private:
    void ToBgrOnce();
    void MakeHeader(uint8_t* header) const;

    bool m_reordered = false;
};
