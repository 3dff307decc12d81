#include "platform/image/PngImageWriter.h"

#include "platform/image/ImageOutput.h"

#include <cstring>

void PngImageWriter::ReleaseBuffer()
{
    m_image.FreeRows();
    m_pixels = nullptr;
}

bool PngImageWriter::PrepareBuffer()
{
    m_image.width = m_width;
    m_image.height = m_height;
    m_image.bitDepth = 8;
    m_image.colourType = 2;
    m_image.compressionLevel = Quality() <= 9 ? Quality() : 255;
    if (Failed(m_image.AllocateRows(3u * m_width))) {
        return false;
    }
    // The rows are the image's pixels: the GPU layer writes straight into them.
    m_pixels = m_image.pixels;
    return true;
}

size_t PngImageWriter::EncodeToMemory(uint8_t* out, size_t capacity)
{
    PngEncoder encoder;
    if (m_image.rows == nullptr || Failed(encoder.Encode(m_image)) || encoder.Size() > capacity ||
        out == nullptr) {
        return 0;
    }
    std::memcpy(out, encoder.Data(), encoder.Size());
    return encoder.Size();
}

bool PngImageWriter::EncodeToFile(ImageOutput& output)
{
    PngEncoder encoder;
    if (m_image.rows == nullptr || Failed(encoder.Encode(m_image))) {
        return false;
    }
    return output.Write(encoder.Data(), encoder.Size());
}
