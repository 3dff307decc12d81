#pragma once
// CpuImage: an image in CPU memory that the GPU layer fills from a texture read back from the
// GPU, and the base of the image writers, which encode its pixels into a memory block or a file.
// A writer owns its pixel buffer (PrepareBuffer makes it, ReleaseBuffer frees it); the GPU layer
// converts the read-back rows in with WriteRow or FillFromReadback, applying the image's
// orientation and colour step (HDR sources may be tone-mapped to SDR or brought to linear light).
// The overlay, when one is given, is blended in after a whole read-back. One thread at a time.
#include <cstddef>
#include <cstdint>

class ImageOutput;
struct ScreenshotOverlay;

// What the GPU layer reads from the source texture and the request: the texel format (the GPU
// format code: bits 16-23 family, 12-15 numeric kind, 8-11 channel count, 4-7 bits per texel as a
// power of two), the layout and the geometry.
struct CpuImageGeometry {
    uint16_t width = 0;
    uint16_t height = 0;
    // Quarter turns (0 to 3); odd turns swap the image's width and height.
    uint8_t orientation = 0;
    uint32_t format = 0x0A1450;  // R8G8B8A8 unorm
    // 0 standard, 3 HDR (PQ-encoded BT.2020).
    uint8_t colourMode = 0;
    // 1: every slice side by side and every mip below the one before, in one image.
    uint8_t atlas = 0;
    // 1: blend the overlay in after FillFromReadback.
    uint8_t overlay = 0;
    uint8_t dimension = 2;
    uint16_t depth = 1;
    uint16_t mipCount = 1;
    uint16_t arraySize = 1;
};

// Colour types a request may ask for.
enum : uint8_t {
    kCpuImageKeepColour = 0,
    kCpuImageSdrColour = 1,
    kCpuImageLinearColour = 2,
    kCpuImagePqColour = 3,
};

// The pixel layout of one mip.
struct CpuImageLayout {
    uint32_t channelStride = 0;
    uint32_t pixelStride = 0;
    uint32_t rowPitch = 0;
    uint32_t sliceSize = 0;
};

// Rows of a texture read back from the GPU: every mip of every slice packed one after another,
// each row padded to 256 bytes. The bytes belong to the caller.
struct CpuImageReadback {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class CpuImage {
public:
    CpuImage(uint32_t bytesPerChannel, uint32_t bytesPerPixel);
    virtual ~CpuImage();
    CpuImage(const CpuImage&) = delete;
    CpuImage& operator=(const CpuImage&) = delete;

    // Takes the geometry and format of the source texture and the colour type the output wants,
    // and computes the image's size and colour step. False for a source format family the image
    // cannot read, or an HDR combination it cannot convert.
    bool InitFromTexture(const CpuImageGeometry& geometry, uint8_t requestedColour = kCpuImageKeepColour);

    virtual void ReleaseBuffer();
    virtual bool PrepareBuffer() = 0;
    // Bytes written into `out`; 0 when the result does not fit or the encoder fails.
    virtual size_t EncodeToMemory(uint8_t* out, size_t capacity) = 0;
    virtual bool EncodeToFile(ImageOutput& output) = 0;

    // Copies one row of already converted pixels (`size` bytes, cut to the buffer row) into row `y`.
    bool WriteRow(uint32_t y, const void* row, size_t size);
    // Converts `count` source texels of one row (at most `sourceRowBytes` bytes) into the image at
    // source column `x`, row `y` of `mip`, turned by the orientation. False when no texel fits.
    bool WriteRow(uint32_t x, uint32_t y, uint32_t mip, const void* texels, uint32_t count, size_t sourceRowBytes);
    // Converts a whole read-back texture, then blends the overlay in when the image asks for it.
    // False (image untouched) when the read-back holds fewer bytes than the texture needs.
    bool FillFromReadback(const CpuImageReadback& readback);
    CpuImageLayout GetLayout(uint32_t mip) const;
    // The colour step on one RGB triple.
    void ApplyColorStep(float& red, float& green, float& blue) const;
    // Blends the overlay into mip 0; nothing without one or without its pixels.
    void CompositeOverlay();
    void SetOverlay(const ScreenshotOverlay* overlay) { m_overlay = overlay; }

    uint16_t Width() const { return m_width; }
    uint16_t Height() const { return m_height; }
    uint8_t* Pixels() const { return m_pixels; }
    uint32_t BytesPerChannel() const { return m_bytesPerChannel; }
    uint32_t BytesPerPixel() const { return m_bytesPerPixel; }
    uint32_t RowBytes() const { return m_rowBytes; }
    uint32_t SourceRowBytes() const { return m_sourceRowBytes; }
    const CpuImageGeometry& Source() const { return m_source; }
    // 0 none, 1 PQ to linear (x 100), 2 HDR to SDR.
    uint8_t ColorStep() const { return m_colorStep; }
    // 0 raw copy, 1 8-bit unsigned, 2 32-bit float, 3 16-bit float: set by the writer's pixels.
    uint8_t TargetPixelType() const { return m_targetType; }
    uint8_t RequestedColour() const { return m_requestedColour; }
    // Quality (JPEG, JPEG XL, JPEG XR) or compression level (PNG) of the request.
    uint8_t Quality() const { return m_quality; }
    void SetQuality(uint8_t quality) { m_quality = quality; }

protected:
    // Allocates `size` bytes of pixels (16-byte aligned); false when that fails.
    bool AllocatePixels(size_t size);
    // The buffer row and source row of a writer whose rows are padded.
    void SetRowBytes(uint32_t rowBytes, uint32_t sourceRowBytes);
    size_t ImageBytes() const { return static_cast<size_t>(m_rowBytes) * m_height; }
    // The file form of writers whose library encodes into memory: EncodeToMemory into a
    // temporary block of `capacity` bytes, then the bytes it gave to `output`.
    bool EncodeThroughBlock(ImageOutput& output, size_t capacity);

    uint16_t m_sourceWidth = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint8_t* m_pixels = nullptr;
    uint32_t m_bytesPerChannel;
    uint32_t m_bytesPerPixel;
    uint32_t m_rowBytes = 0;
    uint32_t m_sourceRowBytes = 0;
    uint8_t m_quality = 0;

private:
    template <typename Store>
    uint32_t ConvertTexels(uint8_t* destination, ptrdiff_t step, const uint8_t* source, uint32_t count) const;
    void CompositeBytes(uint8_t* destination, uint32_t width, uint32_t height);
    void CompositeFloats(uint8_t* destination, uint32_t width, uint32_t height);

    CpuImageGeometry m_source;
    const ScreenshotOverlay* m_overlay = nullptr;
    uint8_t m_colorStep = 0;
    uint8_t m_targetChannelsMinusOne = 2;
    uint8_t m_targetType = 1;
    uint8_t m_requestedColour = 0;
    // 0 8-bit, 1 16-bit, 2 32-bit channels, 3 packed R11G11B10 float, 4 packed R10G10B10A2.
    uint8_t m_widthClass = 0;
    uint8_t m_sourceChannels = 4;
    uint32_t m_sourceKind = 1;
};
