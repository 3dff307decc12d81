#include "gpu/capture/BufferCapture.h"

#include "data/storage/FileReader.h"

#include <new>

bool BufferCapture::Take(const CpuImageReadback& readback)
{
    if (readback.size < m_size)
        return false;
    try {
        m_bytes.assign(readback.data, readback.data + m_size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool BufferCapture::WriteTo(FileReader& file)
{
    return m_bytes.empty() || Succeeded(file.Write(m_bytes.data(), m_bytes.size()));
}
