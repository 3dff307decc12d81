#include "gpu/capture/ImageCapture.h"

#include "data/storage/FileReader.h"
#include "platform/image/ImageOutput.h"
#include "platform/image/ImageWriterFactory.h"

namespace {

// The encoder's file output through the capture's open file.
class CaptureFileOutput final : public ImageOutput {
public:
    explicit CaptureFileOutput(FileReader& file) : m_file(file) {}
    bool Write(const void* data, size_t size) override { return Succeeded(m_file.Write(data, size)); }

private:
    FileReader& m_file;
};

uint8_t CaptureColourType(uint8_t kind)
{
    switch (kind) {
    case ImageEncoderSettings::kJpegXr: return kCpuImageLinearColour;
    case ImageEncoderSettings::kJpegXl: return kCpuImagePqColour;
    default: return kCpuImageSdrColour;
    }
}

} // namespace

ImageCapture::~ImageCapture()
{
    if (m_encoder != nullptr)
        m_encoder->ReleaseBuffer();
}

bool ImageCapture::CreateEncoder(const ScreenshotOverlay* overlay)
{
    m_encoder.reset();
    if (m_settings.kind == ImageEncoderSettings::kDds)
        return false;
    std::unique_ptr<CpuImage> encoder;
    if (Failed(CreateImageWriter(m_settings.kind, m_settings.quality, &encoder)) || encoder == nullptr)
        return false;
    // The image is the first mip of the first slice.
    CpuImageGeometry geometry;
    geometry.width = m_texture.width;
    geometry.height = m_texture.height;
    geometry.format = m_texture.format;
    geometry.orientation = m_settings.orientation & 3;
    geometry.colourMode = m_texture.hdr != 0 ? 3 : 0;
    geometry.overlay = m_settings.overlay != 0 ? 1 : 0;
    geometry.dimension = m_texture.dimension;
    geometry.depth = m_texture.dimension == 3 ? m_texture.depth : 1;
    geometry.mipCount = m_texture.mipCount;
    geometry.arraySize = m_texture.arraySize;
    if (!encoder->InitFromTexture(geometry, CaptureColourType(m_settings.kind)) || !encoder->PrepareBuffer()) {
        encoder->ReleaseBuffer();
        return false;
    }
    encoder->SetOverlay(overlay);
    m_encoder = std::move(encoder);
    return true;
}

bool ImageCapture::Take(const CpuImageReadback& readback)
{
    return m_encoder != nullptr && m_encoder->FillFromReadback(readback);
}

bool ImageCapture::WriteTo(FileReader& file)
{
    CaptureFileOutput output(file);
    return m_encoder != nullptr && m_encoder->EncodeToFile(output);
}
