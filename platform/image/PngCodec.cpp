#include "platform/image/PngCodec.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

Result PngImage::AllocateRows(uint32_t rowBytesOfRow)
{
    if (height == 0) {
        return kResultPngNoRows;
    }
    FreeRows();
    const uint64_t total = static_cast<uint64_t>(height) * rowBytesOfRow;
    rows = static_cast<uint8_t**>(std::calloc(height, sizeof(uint8_t*)));
    pixels = total == 0 || total > SIZE_MAX ? nullptr : static_cast<uint8_t*>(std::calloc(1, total));
    if (rows == nullptr || pixels == nullptr) {
        FreeRows();
        return ReportResult("", nullptr, kResultPngOutOfMemory, kLevelError);
    }
    for (uint32_t y = 0; y < height; ++y) {
        rows[y] = pixels + static_cast<size_t>(y) * rowBytesOfRow;
    }
    rowBytes = rowBytesOfRow;
    totalBytes = total;
    return kResultOk;
}

void PngImage::FreeRows()
{
    std::free(rows);
    std::free(pixels);
    rows = nullptr;
    pixels = nullptr;
    totalBytes = 0;
}

namespace {

// Library errors end the encode or decode through the jump buffer; warnings are dropped.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void AppendToBlock(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<PngEncoder::Output*>(png_get_io_ptr(png));
    if (length > out->capacity - out->size) {
        // The first guess (1.2 x the raw pixels) is too small for tiny or incompressible images.
        size_t capacity = out->capacity * 2;
        if (capacity < out->size + length) {
            capacity = out->size + length;
        }
        auto* grown = static_cast<uint8_t*>(std::realloc(out->block, capacity));
        if (grown == nullptr) {
            out->failed = true;
            png_error(png, "out of memory");
        }
        out->block = grown;
        out->capacity = capacity;
    }
    std::memcpy(out->block + out->size, data, length);
    out->size += length;
}

void ReadFromInput(png_structp png, png_bytep data, size_t length)
{
    auto* in = static_cast<PngDecoder::Input*>(png_get_io_ptr(png));
    if (length > in->size - in->position) {
        png_error(png, "read past the end of the input");
    }
    std::memcpy(data, in->data + in->position, length);
    in->position += length;
}

// The library's structures are plain C; every object with a destructor lives in the callers,
// outside the span that the error jump can cross.
Result WritePng(png_structp png, png_infop info, const PngImage& image, const PngChunk* chunk)
{
    if (setjmp(png_jmpbuf(png))) {
        return kResultPngBadData;
    }
    if (image.compressionLevel <= 9) {
        png_set_compression_level(png, image.compressionLevel);
    }
    png_set_IHDR(png, info, image.width, image.height, static_cast<int>(image.bitDepth),
                 static_cast<int>(image.colourType), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (chunk != nullptr) {
        png_unknown_chunk unknown;
        std::memset(&unknown, 0, sizeof unknown);
        std::memcpy(unknown.name, chunk->name, 4);
        unknown.data = const_cast<png_bytep>(chunk->data);
        unknown.size = chunk->size;
        unknown.location = PNG_HAVE_IHDR;
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
        png_set_unknown_chunks(png, info, &unknown, 1);
    }
    png_write_info(png, info);
    png_write_image(png, image.rows);
    png_write_end(png, info);
    return kResultOk;
}

constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// The library allocates some chunks' buffers at the length their header claims before reading
// them, so a damaged length asks for gigabytes. Every chunk up to the end chunk must fit in
// what is left of the input; a picture that passes cannot make the library allocate more.
Result CheckChunkLengths(const uint8_t* data, size_t size)
{
    constexpr size_t kSignatureBytes = 8;
    constexpr size_t kChunkFrameBytes = 12;  // length, name, checksum
    size_t at = kSignatureBytes;
    constexpr size_t kChunkHeaderBytes = 8;  // length, name
    while (at + kChunkHeaderBytes <= size) {
        const uint64_t length = uint64_t{data[at]} << 24 | uint64_t{data[at + 1]} << 16 |
                                uint64_t{data[at + 2]} << 8 | data[at + 3];
        if (size - at < kChunkFrameBytes || length > size - at - kChunkFrameBytes)
            return at == kSignatureBytes ? kResultPngBadHeader : kResultPngBadData;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return kResultOk;
        at += kChunkFrameBytes + length;
    }
    // Too short for another chunk header: the library reports it where it runs out.
    return kResultOk;
}

Result ReadPng(png_structp png, png_infop info, PngImage& image)
{
    if (setjmp(png_jmpbuf(png))) {
        return image.rows == nullptr ? kResultPngBadHeader : kResultPngBadData;
    }
    // Thumbnails and UI pictures are small; a header claiming more is refused, not allocated.
    png_set_user_limits(png, 16384, 16384);
    // A chunk's buffer is allocated at the length its header claims before any of it is read;
    // without a cap a few damaged bytes ask for gigabytes.
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    if (png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr,
                     nullptr) == 0) {
        return kResultPngBadHeader;
    }
    image.width = width;
    image.height = height;
    image.bitDepth = static_cast<uint32_t>(bitDepth);
    image.colourType = static_cast<uint32_t>(colourType);
    // Interlaced images arrive in passes; the library puts them together.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    Result result = image.AllocateRows(static_cast<uint32_t>(png_get_rowbytes(png, info)));
    if (Failed(result)) {
        return result;
    }
    png_read_image(png, image.rows);
    png_read_end(png, nullptr);
    return kResultOk;
}

} // namespace

PngEncoder::~PngEncoder()
{
    std::free(m_block);
}

Result PngEncoder::Encode(const PngImage& image, const PngChunk* chunk)
{
    if (m_block != nullptr) {
        return ReportResult("", nullptr, kResultPngInUse, kLevelError);
    }
    if (image.rows == nullptr || image.height == 0) {
        return kResultPngNoRows;
    }
    Output out;
    const uint64_t raw = (chunk != nullptr ? chunk->size : 0) + image.totalBytes;
    out.capacity = static_cast<size_t>(raw + raw / 5) + 1;
    out.block = static_cast<uint8_t*>(std::malloc(out.capacity));
    if (out.block == nullptr) {
        return ReportResult("", nullptr, kResultPngOutOfMemory, kLevelError);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) {
        std::free(out.block);
        return ReportResult("", nullptr, kResultPngNoWriteStruct, kLevelError);
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::free(out.block);
        return ReportResult("", nullptr, kResultPngNoInfoStruct, kLevelError);
    }
    png_set_write_fn(png, &out, AppendToBlock, nullptr);
    Result result = WritePng(png, info, image, chunk);
    png_destroy_write_struct(&png, &info);
    if (Failed(result) || out.failed) {
        std::free(out.block);
        return out.failed ? ReportResult("", nullptr, kResultPngOutOfMemory, kLevelError)
                          : result;
    }
    m_block = out.block;
    m_size = out.size;
    return kResultOk;
}

Result PngDecoder::Decode(const uint8_t* data, size_t size)
{
    if (data == nullptr) {
        return kResultPngNoInput;
    }
    if (m_decoded) {
        return kResultPngInUse;
    }
    if (Result checked = CheckChunkLengths(data, size); Failed(checked)) {
        return checked;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) {
        return kResultPngNoReadStruct;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kResultPngNoInfoStruct;
    }
    Input in{data, size, 0};
    png_set_read_fn(png, &in, ReadFromInput);
    Result result = ReadPng(png, info, m_image);
    png_destroy_read_struct(&png, &info, nullptr);
    if (Failed(result)) {
        m_image.FreeRows();
        return result;
    }
    m_decoded = true;
    return kResultOk;
}
