#include "platform/image/BmpImageWriter.h"
#include "platform/image/ImageOutput.h"
#include "platform/image/ImageWriterFactory.h"
#include "platform/image/JpegImageWriter.h"
#include "platform/image/PngCodec.h"
#include "platform/image/PngImageWriter.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace {

uint32_t Get32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; }

class BufferOutput final : public ImageOutput {
public:
    bool Write(const void* data, size_t size) override
    {
        if (failAfter == 0) {
            return false;
        }
        --failAfter;
        const auto* bytes = static_cast<const uint8_t*>(data);
        this->bytes.insert(this->bytes.end(), bytes, bytes + size);
        return true;
    }
    std::vector<uint8_t> bytes;
    int failAfter = 1000;
};

// Fills a writer of `width` x `height` with a gradient through WriteRow.
void Fill(CpuImage& image, uint16_t width, uint16_t height)
{
    image.InitFromTexture({width, height, 0});
    ASSERT_TRUE(image.PrepareBuffer());
    std::vector<uint8_t> row(3u * width);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x * 16);
            row[3 * x + 1] = static_cast<uint8_t>(y * 16);
            row[3 * x + 2] = static_cast<uint8_t>(200);
        }
        ASSERT_TRUE(image.WriteRow(y, row.data(), row.size()));
    }
}

TEST(BmpImageWriterTest, HeaderIsExactAndRowsArePadded)
{
    BmpImageWriter bmp;
    Fill(bmp, 3, 2);
    EXPECT_EQ(bmp.RowBytes(), 12u);
    std::vector<uint8_t> out(bmp.FileSize());
    ASSERT_EQ(out.size(), 78u);
    EXPECT_EQ(bmp.EncodeToMemory(out.data(), out.size() - 1), 0u);
    ASSERT_EQ(bmp.EncodeToMemory(out.data(), out.size()), 78u);
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    EXPECT_EQ(Get32(&out[2]), 78u);
    EXPECT_EQ(Get32(&out[10]), 54u);
    EXPECT_EQ(Get32(&out[14]), 40u);
    EXPECT_EQ(Get32(&out[18]), 3u);
    EXPECT_EQ(static_cast<int32_t>(Get32(&out[22])), -2);
    EXPECT_EQ(out[26], 1);
    EXPECT_EQ(out[28], 24);
    EXPECT_EQ(Get32(&out[34]), 24u);
    // Second pixel of row 0 as B, G, R.
    EXPECT_EQ(out[54 + 3], 200);
    EXPECT_EQ(out[54 + 5], 16);
    // Encoding again swaps nothing more; the file form matches the memory form.
    BufferOutput file;
    ASSERT_TRUE(bmp.EncodeToFile(file));
    EXPECT_EQ(file.bytes, out);
    BufferOutput failing;
    failing.failAfter = 1;
    EXPECT_FALSE(bmp.EncodeToFile(failing));
}

TEST(PngImageWriterTest, EncodesWhatTheLibraryReadsBack)
{
    for (uint8_t level : {uint8_t{6}, uint8_t{255}}) {
        PngImageWriter png;
        png.SetQuality(level);
        Fill(png, 5, 4);
        EXPECT_EQ(png.Image().compressionLevel, level);
        std::vector<uint8_t> out(4096);
        size_t size = png.EncodeToMemory(out.data(), out.size());
        ASSERT_GT(size, 0u);
        EXPECT_EQ(png.EncodeToMemory(out.data(), size - 1), 0u);
        PngDecoder decoder;
        ASSERT_EQ(decoder.Decode(out.data(), size), 0);
        EXPECT_EQ(decoder.Image().width, 5u);
        EXPECT_EQ(decoder.Image().height, 4u);
        EXPECT_EQ(decoder.Image().colourType, 2u);
        EXPECT_EQ(std::memcmp(decoder.Image().pixels, png.Pixels(), 5 * 4 * 3), 0);
    }
}

struct JpegErrorJump {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

TEST(JpegImageWriterTest, EncodesWhatTheLibraryReadsBack)
{
    JpegImageWriter jpeg;
    jpeg.SetQuality(95);
    Fill(jpeg, 16, 8);
    std::vector<uint8_t> out(64 * 1024);
    size_t size = jpeg.EncodeToMemory(out.data(), out.size());
    ASSERT_GT(size, 0u);
    EXPECT_EQ(jpeg.EncodeToMemory(out.data(), 100), 0u);  // does not fit: no size

    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, out.data(), size);
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&info);
    EXPECT_EQ(info.output_width, 16u);
    EXPECT_EQ(info.output_height, 8u);
    EXPECT_EQ(info.output_components, 3);
    std::vector<uint8_t> row(16 * 3);
    JSAMPROW rowPointer = row.data();
    jpeg_read_scanlines(&info, &rowPointer, 1);
    EXPECT_NEAR(row[2], 200, 24);
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);

    BufferOutput file;
    ASSERT_TRUE(jpeg.EncodeToFile(file));
    EXPECT_EQ(file.bytes.size(), size);
}

TEST(ImageWriterFactoryTest, FormatNumbersChooseTheWriter)
{
    std::unique_ptr<CpuImage> writer;
    ASSERT_EQ(CreateImageWriter(0, 0, &writer), 0);
    EXPECT_NE(dynamic_cast<BmpImageWriter*>(writer.get()), nullptr);
    ASSERT_EQ(CreateImageWriter(1, 90, &writer), 0);
    EXPECT_NE(dynamic_cast<JpegImageWriter*>(writer.get()), nullptr);
    EXPECT_EQ(writer->Quality(), 90);
    ASSERT_EQ(CreateImageWriter(2, 6, &writer), 0);
    EXPECT_NE(dynamic_cast<PngImageWriter*>(writer.get()), nullptr);
    EXPECT_EQ(CreateImageWriter(3, 0, &writer), 0);
    EXPECT_EQ(writer, nullptr);
    EXPECT_EQ(CreateImageWriter(4, 0, &writer), kResultImageFormatUnknown);
    EXPECT_EQ(writer, nullptr);
}

TEST(CpuImageTest, QuarterTurnsSwapTheImageSize)
{
    BmpImageWriter bmp;
    bmp.InitFromTexture({7, 3, 1});
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Height(), 7);
    ASSERT_TRUE(bmp.PrepareBuffer());
    EXPECT_FALSE(bmp.WriteRow(7, "abc", 3));
}

} // namespace
