#include "platform/image/PngCodec.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// An RGB image of random bytes: nothing to compress.
void FillNoise(PngImage& image, uint32_t width, uint32_t height)
{
    image.width = width;
    image.height = height;
    ASSERT_EQ(image.AllocateRows(3 * width), 0);
    std::mt19937 random(7);
    for (uint64_t i = 0; i < image.totalBytes; ++i) {
        image.pixels[i] = static_cast<uint8_t>(random());
    }
}

TEST(PngCodecTest, TinyAndIncompressibleImagesOutgrowTheFirstBlockSafely)
{
    for (uint32_t size : {1u, 2u, 64u}) {
        PngImage image;
        image.compressionLevel = 0;
        FillNoise(image, size, size);
        PngEncoder encoder;
        ASSERT_EQ(encoder.Encode(image), 0) << size;
        if (size < 64) {
            EXPECT_GT(encoder.Size(), image.totalBytes + image.totalBytes / 5) << size;
        }
        PngDecoder decoder;
        ASSERT_EQ(decoder.Decode(encoder.Data(), encoder.Size()), 0) << size;
        EXPECT_EQ(std::memcmp(decoder.Image().pixels, image.pixels, image.totalBytes), 0);
        EXPECT_EQ(encoder.Encode(image), kResultPngInUse);
    }
}

TEST(PngCodecTest, ExtraChunkFollowsTheHeader)
{
    PngImage image;
    FillNoise(image, 4, 4);
    const uint8_t data[] = {1, 2, 3};
    PngChunk chunk{"tsTn", data, sizeof data};
    PngEncoder encoder;
    ASSERT_EQ(encoder.Encode(image, &chunk), 0);
    // Signature (8), header chunk (25), then ours.
    ASSERT_GT(encoder.Size(), 45u);
    EXPECT_EQ(std::memcmp(encoder.Data() + 33 + 4, "tsTn", 4), 0);
}

TEST(PngCodecTest, DecoderNeverReadsPastItsInput)
{
    PngImage image;
    FillNoise(image, 16, 16);
    PngEncoder encoder;
    ASSERT_EQ(encoder.Encode(image), 0);
    // The whole file stays in memory behind the cut: a reader that ignores the size it was given
    // would find a valid image there.
    for (size_t cut : {size_t{1}, size_t{8}, size_t{20}, size_t{40}, encoder.Size() / 2,
                       encoder.Size() - 13}) {
        PngDecoder decoder;
        Result result = decoder.Decode(encoder.Data(), cut);
        EXPECT_TRUE(result == kResultPngBadHeader || result == kResultPngBadData) << cut;
        EXPECT_EQ(decoder.Image().rows, nullptr);
    }
    PngDecoder decoder;
    EXPECT_EQ(decoder.Decode(nullptr, 5), kResultPngNoInput);
    // A chunk claiming 1.9 GB after a valid header: refused without allocating its length.
    const uint8_t hugeChunk[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 'I', 'H', 'D', 'R',
                                 0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0, 0xfd, 0xd4, 0x9a, 0x73,
                                 0, 0, 0, 4, 't', 'r', 'T', 'n', 's', 's', 's', 's', 's', 's', 's', 's',
                                 's', 's', 's', 's', 's', 'P', 'L', 'T', 'E'};
    const Result huge = decoder.Decode(hugeChunk, sizeof hugeChunk);
    EXPECT_TRUE(huge == kResultPngBadHeader || huge == kResultPngBadData);
    EXPECT_EQ(decoder.Image().rows, nullptr);
    std::vector<uint8_t> garbage(100, 0x5A);
    EXPECT_EQ(decoder.Decode(garbage.data(), garbage.size()), kResultPngBadHeader);
}

TEST(PngCodecTest, RowsNeedAHeight)
{
    PngImage image;
    EXPECT_EQ(image.AllocateRows(12), kResultPngNoRows);
    PngEncoder encoder;
    EXPECT_EQ(encoder.Encode(image), kResultPngNoRows);
}

} // namespace

namespace {

void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// A 4 x 2 palette picture written with libpng itself (our encoder writes RGB only).
std::vector<uint8_t> PalettePng()
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
    png_set_IHDR(png, info, 4, 2, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    png_set_PLTE(png, info, palette, 3);
    png_write_info(png, info);
    uint8_t rows[2][4] = {{0, 1, 2, 1}, {2, 2, 0, 0}};
    for (auto& row : rows) {
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

TEST(PngCodecTest, PalettePicturesKeepTheirIndices)
{
    std::vector<uint8_t> file = PalettePng();
    PngDecoder decoder;
    ASSERT_EQ(decoder.Decode(file.data(), file.size()), 0);
    const PngImage& image = decoder.Image();
    EXPECT_EQ(image.colourType, 3u);
    EXPECT_EQ(image.bitDepth, 8u);
    EXPECT_EQ(image.rowBytes, 4u);
    EXPECT_EQ(image.rows[0][2], 2);
    EXPECT_EQ(image.rows[1][0], 2);
    EXPECT_EQ(image.rows[1][3], 0);
}

} // namespace
