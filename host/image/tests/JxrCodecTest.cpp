#include "host/image/JxrCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(JxrCodecTest, EncodesWhatTheLibraryReadsBack)
{
    const uint32_t width = 20;
    const uint32_t height = 10;
    std::vector<uint16_t> pixels(width * height * 3, 0x3800);  // 0.5 everywhere
    std::vector<uint8_t> out(64 * 1024);
    size_t size = EncodeJxrHalfRgb(reinterpret_cast<const uint8_t*>(pixels.data()), width, height,
                                   width * 6, 0.9f, out.data(), out.size());
    ASSERT_GT(size, 0u);
    uint32_t w = 0;
    uint32_t h = 0;
    ASSERT_TRUE(ReadJxrSize(out.data(), size, &w, &h));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(EncodeJxrHalfRgb(reinterpret_cast<const uint8_t*>(pixels.data()), width, height,
                               width * 6, 0.9f, out.data(), 16),
              0u);
    std::vector<uint8_t> garbage(64, 0x11);
    EXPECT_FALSE(ReadJxrSize(garbage.data(), garbage.size(), &w, &h));
}

} // namespace
