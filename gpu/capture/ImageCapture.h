#pragma once
// ImageCapture: a texture (or the window's image) read back to the CPU, converted into the
// encoder's image and written as BMP, JPEG, PNG, JPEG XR or JPEG XL. The 8-bit kinds receive SDR
// pixels (HDR captures are tone-mapped), JPEG XR linear light and JPEG XL PQ.
#include "gpu/capture/CaptureTexture.h"
#include "gpu/capture/ImageEncoderSettings.h"
#include "gpu/capture/ReadbackCapture.h"

#include <memory>

struct ScreenshotOverlay;

class ImageCapture final : public ReadbackCapture {
public:
    ImageCapture(const ImageEncoderSettings& settings, const CaptureTexture& texture)
        : m_settings(settings), m_texture(texture)
    {
    }
    ~ImageCapture() override;

    // Makes the encoder of the settings' kind over the texture's geometry and prepares its pixels;
    // the overlay is blended in when the settings ask for it. False for the DDS kind, an unknown
    // kind, a texture format the image cannot read, or a failed preparation.
    bool CreateEncoder(const ScreenshotOverlay* overlay = nullptr);

    const ImageEncoderSettings& Settings() const { return m_settings; }
    const CaptureTexture& Texture() const { return m_texture; }
    CpuImage* Encoder() const { return m_encoder.get(); }

private:
    bool Take(const CpuImageReadback& readback) override;
    bool WriteTo(FileReader& file) override;

    ImageEncoderSettings m_settings;
    CaptureTexture m_texture;
    std::unique_ptr<CpuImage> m_encoder;
};
