#include "platform/image/JxrImageWriter.h"

#include "host/image/JxrCodec.h"
#include "platform/image/ImageOutput.h"

#include <cstdlib>

bool JxrImageWriter::PrepareBuffer()
{
    return AllocatePixels(static_cast<size_t>(m_width) * m_height * 6u);
}

size_t JxrImageWriter::EncodeToMemory(uint8_t* out, size_t capacity)
{
    if (m_pixels == nullptr) {
        return 0;
    }
    return EncodeJxrHalfRgb(m_pixels, m_width, m_height, m_rowBytes, Quality() * 0.01f, out,
                            capacity);
}

bool JxrImageWriter::EncodeToFile(ImageOutput& output)
{
    size_t capacity = static_cast<size_t>(m_width) * m_height * 6u + 4096u;
    auto* block = static_cast<uint8_t*>(std::malloc(capacity));
    if (block == nullptr) {
        return false;
    }
    size_t size = EncodeToMemory(block, capacity);
    bool written = size != 0 && output.Write(block, size);
    std::free(block);
    return written;
}
