#include "platform/image/ImageWriterFactory.h"
#include "platform/image/JxlImageWriter.h"
#include "platform/image/JxrImageWriter.h"

#include "host/image/JxrCodec.h"

#include "platform/core/HalfFloat.h"

#include <gtest/gtest.h>

#include <jxl/decode.h>

#include <vector>

namespace {

TEST(JxlImageWriterTest, QualityIsClampedBeforeItBecomesADistance)
{
    EXPECT_EQ(JxlImageWriter::DistanceFromQuality(120), 0.0f);
    EXPECT_EQ(JxlImageWriter::DistanceFromQuality(100), 0.0f);
    EXPECT_EQ(JxlImageWriter::DistanceFromQuality(-5), JxlImageWriter::DistanceFromQuality(0));
    EXPECT_EQ(JxlImageWriter::DistanceFromQuality(0), 25.0f);
    EXPECT_NEAR(JxlImageWriter::DistanceFromQuality(90), 1.0f, 1e-6);
}

TEST(JxlImageWriterTest, EncodesWhatTheLibraryReadsBack)
{
    std::unique_ptr<CpuImage> writer;
    ASSERT_EQ(CreateImageWriter(6, 90, &writer), 0);
    ASSERT_NE(writer, nullptr);
    writer->InitFromTexture({8, 4, 0});
    ASSERT_TRUE(writer->PrepareBuffer());
    EXPECT_EQ(writer->RowBytes(), 48u);
    std::vector<uint16_t> row(8 * 3);
    for (size_t i = 0; i < row.size(); ++i) {
        FloatToHalf(&row[i], 0.25f);
    }
    for (uint32_t y = 0; y < 4; ++y) {
        ASSERT_TRUE(writer->WriteRow(y, row.data(), row.size() * 2));
    }
    std::vector<uint8_t> out(16384);
    size_t size = writer->EncodeToMemory(out.data(), out.size());
    ASSERT_GT(size, 0u);
    EXPECT_EQ(writer->EncodeToMemory(out.data(), 8), 0u);

    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    ASSERT_EQ(JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO), JXL_DEC_SUCCESS);
    JxlDecoderSetInput(decoder, out.data(), size);
    ASSERT_EQ(JxlDecoderProcessInput(decoder), JXL_DEC_BASIC_INFO);
    JxlBasicInfo info;
    ASSERT_EQ(JxlDecoderGetBasicInfo(decoder, &info), JXL_DEC_SUCCESS);
    EXPECT_EQ(info.xsize, 8u);
    EXPECT_EQ(info.ysize, 4u);
    EXPECT_EQ(info.num_color_channels, 3u);
    JxlDecoderDestroy(decoder);
}

TEST(JxrImageWriterTest, EncodesWhatTheLibraryReadsBack)
{
    std::unique_ptr<CpuImage> writer;
    ASSERT_EQ(CreateImageWriter(5, 90, &writer), 0);
    ASSERT_NE(dynamic_cast<JxrImageWriter*>(writer.get()), nullptr);
    writer->InitFromTexture({12, 6, 0});
    ASSERT_TRUE(writer->PrepareBuffer());
    std::vector<uint16_t> row(12 * 3);
    for (size_t i = 0; i < row.size(); ++i) {
        FloatToHalf(&row[i], 2.0f);
    }
    for (uint32_t y = 0; y < 6; ++y) {
        ASSERT_TRUE(writer->WriteRow(y, row.data(), row.size() * 2));
    }
    std::vector<uint8_t> out(16384);
    size_t size = writer->EncodeToMemory(out.data(), out.size());
    ASSERT_GT(size, 0u);
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(ReadJxrSize(out.data(), size, &width, &height));
    EXPECT_EQ(width, 12u);
    EXPECT_EQ(height, 6u);
}

} // namespace
