#include "platform/image/BmpImageWriter.h"

#include "platform/image/ImageOutput.h"

#include <cstring>
#include <utility>

namespace {

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

} // namespace

bool BmpImageWriter::PrepareBuffer()
{
    SetRowBytes((3u * m_width + 3u) & ~3u, (24u * m_sourceWidth / 8u + 3u) & ~3u);
    m_reordered = false;
    return AllocatePixels(ImageBytes());
}

void BmpImageWriter::ToBgrOnce()
{
    if (m_reordered || m_pixels == nullptr) {
        return;
    }
    for (uint32_t y = 0; y < m_height; ++y) {
        uint8_t* row = m_pixels + static_cast<size_t>(y) * m_rowBytes;
        for (uint32_t x = 0; x < m_width; ++x) {
            std::swap(row[3 * x], row[3 * x + 2]);
        }
    }
    m_reordered = true;
}

void BmpImageWriter::MakeHeader(uint8_t* header) const
{
    std::memset(header, 0, kHeaderSize);
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<uint32_t>(FileSize()));
    Put32(header + 10, kHeaderSize);
    Put32(header + 14, 40);
    Put32(header + 18, m_width);
    Put32(header + 22, static_cast<uint32_t>(-static_cast<int32_t>(m_height)));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, static_cast<uint32_t>(ImageBytes()));
}

size_t BmpImageWriter::EncodeToMemory(uint8_t* out, size_t capacity)
{
    if (m_pixels == nullptr || out == nullptr || capacity < FileSize()) {
        return 0;
    }
    ToBgrOnce();
    MakeHeader(out);
    std::memcpy(out + kHeaderSize, m_pixels, ImageBytes());
    return FileSize();
}

bool BmpImageWriter::EncodeToFile(ImageOutput& output)
{
    if (m_pixels == nullptr) {
        return false;
    }
    ToBgrOnce();
    uint8_t header[kHeaderSize];
    MakeHeader(header);
    return output.Write(header, 14) && output.Write(header + 14, 40) &&
           output.Write(m_pixels, ImageBytes());
}
