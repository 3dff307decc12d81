#pragma once
// The PNG codec over libpng, on memory blocks: PngEncoder turns a PngImage into a PNG file in a
// block it owns; PngDecoder reads a PNG file from the caller's bytes into the PngImage it owns
// (pixels stay in the file's bit depth and colour type). Save thumbnails, the UI and the PNG
// image writer use them. One thread per object.
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>

constexpr Result kResultPngOutOfMemory = ResultCode(0x960d0000);
constexpr Result kResultPngInUse = ResultCode(0x960d0001);
constexpr Result kResultPngNoRows = ResultCode(0x960d0002);
constexpr Result kResultPngNoInput = ResultCode(0x960d0003);
constexpr Result kResultPngNoReadStruct = ResultCode(0x960d0004);
constexpr Result kResultPngNoWriteStruct = ResultCode(0x960d0005);
constexpr Result kResultPngNoInfoStruct = ResultCode(0x960d0006);
constexpr Result kResultPngBadHeader = ResultCode(0x960d0007);
// The library refused the image data (a damaged or truncated file), or could not write it.
constexpr Result kResultPngBadData = ResultCode(0x960d0008);

struct PngImage {
    uint8_t** rows = nullptr;
    uint8_t* pixels = nullptr;
    uint64_t totalBytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowBytes = 0;
    uint32_t bitDepth = 8;
    uint32_t colourType = 2;  // 2 RGB, 3 palette, 6 RGBA ...
    uint8_t compressionLevel = 255;  // 0 to 9; 255 the library's default

    PngImage() = default;
    ~PngImage() { FreeRows(); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    // One block of height x rowBytes bytes and a pointer per row.
    Result AllocateRows(uint32_t rowBytesOfRow);
    void FreeRows();
};

// An extra chunk written right after the header.
struct PngChunk {
    char name[5];
    const uint8_t* data;
    size_t size;
};

class PngEncoder {
public:
    PngEncoder() = default;
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    Result Encode(const PngImage& image, const PngChunk* chunk = nullptr);

    const uint8_t* Data() const { return m_block; }
    size_t Size() const { return m_size; }

    // The write function's state: appends to the block, growing it when it would overflow.
    struct Output {
        uint8_t* block = nullptr;
        size_t capacity = 0;
        size_t size = 0;
        bool failed = false;
    };

private:
    uint8_t* m_block = nullptr;
    size_t m_size = 0;
};

class PngDecoder {
public:
    PngDecoder() = default;
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    Result Decode(const uint8_t* data, size_t size);

    const PngImage& Image() const { return m_image; }

    // The read function's state: never reads past `size`.
    struct Input {
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t position = 0;
    };

private:
    PngImage m_image;
    bool m_decoded = false;
};
