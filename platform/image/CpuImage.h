#pragma once
// CpuImage: an image in CPU memory that the GPU layer fills from a texture read back from the
// GPU, and the base of the image writers, which encode its pixels into a memory block or a file.
// A writer owns its pixel buffer (PrepareBuffer makes it, ReleaseBuffer frees it); the GPU layer
// copies the read-back rows in with WriteRow. One thread at a time.
#include <cstddef>
#include <cstdint>

class ImageOutput;

// What the GPU layer reads from the source texture.
struct CpuImageGeometry {
    uint16_t width = 0;
    uint16_t height = 0;
    // Quarter turns (0 to 3); odd turns swap the image's width and height.
    uint8_t orientation = 0;
};

class CpuImage {
public:
    CpuImage(uint32_t bytesPerChannel, uint32_t bytesPerPixel);
    virtual ~CpuImage();
    CpuImage(const CpuImage&) = delete;
    CpuImage& operator=(const CpuImage&) = delete;

    // Takes the geometry of the source texture and computes the buffer's layout.
    void InitFromTexture(const CpuImageGeometry& geometry);

    virtual void ReleaseBuffer();
    virtual bool PrepareBuffer() = 0;
    // Bytes written into `out`; 0 when the result does not fit or the encoder fails.
    virtual size_t EncodeToMemory(uint8_t* out, size_t capacity) = 0;
    virtual bool EncodeToFile(ImageOutput& output) = 0;

    // Copies one source row (`size` bytes, cut to the buffer row) into row `y`.
    bool WriteRow(uint32_t y, const void* row, size_t size);

    uint16_t Width() const { return m_width; }
    uint16_t Height() const { return m_height; }
    uint8_t* Pixels() const { return m_pixels; }
    uint32_t BytesPerChannel() const { return m_bytesPerChannel; }
    uint32_t BytesPerPixel() const { return m_bytesPerPixel; }
    uint32_t RowBytes() const { return m_rowBytes; }
    uint32_t SourceRowBytes() const { return m_sourceRowBytes; }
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
};
