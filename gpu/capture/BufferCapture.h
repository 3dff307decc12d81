#pragma once
// BufferCapture: a buffer read back to the CPU and written to its file as it is.
#include "gpu/capture/ReadbackCapture.h"

#include <vector>

class BufferCapture final : public ReadbackCapture {
public:
    explicit BufferCapture(size_t size) : m_size(size) {}
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    bool Take(const CpuImageReadback& readback) override;
    bool WriteTo(FileReader& file) override;

    size_t m_size;
    std::vector<uint8_t> m_bytes;
};
