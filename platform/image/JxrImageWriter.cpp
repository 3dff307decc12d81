#include "platform/image/JxrImageWriter.h"

#include "host/image/JxrCodec.h"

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
    return EncodeThroughBlock(output, static_cast<size_t>(m_width) * m_height * 6u + 4096u);
}
