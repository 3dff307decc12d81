#include "platform/core/HalfFloat.h"
#include "platform/image/BmpImageWriter.h"
#include "platform/image/CpuImage.h"
#include "platform/image/HdrColor.h"
#include "platform/image/JxrImageWriter.h"
#include "platform/image/ScreenshotOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t MakeFormat(uint32_t family, uint32_t kind, uint32_t channels, uint32_t bitsPower)
{
    return family << 16 | kind << 12 | channels << 8 | bitsPower << 4;
}
constexpr uint32_t kRgba8 = MakeFormat(10, 1, 4, 5);
constexpr uint32_t kR8 = MakeFormat(1, 1, 1, 3);
constexpr uint32_t kRg8 = MakeFormat(3, 1, 2, 4);
constexpr uint32_t kRgba32Float = MakeFormat(14, 6, 4, 7);
constexpr uint32_t kRgb10A2 = MakeFormat(8, 1, 4, 5);

// A writer with 32-bit float RGB pixels, for the float paths.
class FloatImage final : public CpuImage {
public:
    FloatImage() : CpuImage(4, 12) {}
    bool PrepareBuffer() override { return AllocatePixels(ImageBytes()); }
    size_t EncodeToMemory(uint8_t*, size_t) override { return 0; }
    bool EncodeToFile(ImageOutput&) override { return false; }
    float At(uint32_t x, uint32_t y, uint32_t channel) const
    {
        float value;
        std::memcpy(&value, Pixels() + y * RowBytes() + x * 12 + channel * 4, 4);
        return value;
    }
};

const uint8_t* PixelAt(const CpuImage& image, uint32_t x, uint32_t y)
{
    return image.Pixels() + y * image.RowBytes() + x * image.BytesPerPixel();
}

CpuImageGeometry Geometry(uint16_t width, uint16_t height, uint32_t format, uint8_t orientation = 0)
{
    CpuImageGeometry geometry;
    geometry.width = width;
    geometry.height = height;
    geometry.format = format;
    geometry.orientation = orientation;
    return geometry;
}

TEST(CpuImageTest, QuarterTurnOneWritesSourceRowZeroDownTheLastColumn)
{
    BmpImageWriter image;
    ASSERT_TRUE(image.InitFromTexture(Geometry(4, 2, kRgba8, 1)));
    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 4);
    ASSERT_TRUE(image.PrepareBuffer());
    const uint8_t row0[16] = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 0};
    const uint8_t row1[16] = {5, 5, 5, 0, 6, 6, 6, 0, 7, 7, 7, 0, 8, 8, 8, 0};
    ASSERT_TRUE(image.WriteRow(0, 0, 0, row0, 4, sizeof row0));
    ASSERT_TRUE(image.WriteRow(0, 1, 0, row1, 4, sizeof row1));
    for (uint32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(PixelAt(image, 1, y)[0], y + 1) << y;
        EXPECT_EQ(PixelAt(image, 0, y)[2], y + 5) << y;
    }
    // Rows past the source's height are refused rather than written.
    EXPECT_FALSE(image.WriteRow(0, 2, 0, row0, 4, sizeof row0));
}

TEST(CpuImageTest, HalfAndThreeQuarterTurnsRunBackwards)
{
    struct Case {
        uint8_t orientation;
        uint32_t firstX, firstY, secondX, secondY;
    };
    // Source texels 0 and 1 of row 0 of a 3 x 2 source.
    const Case cases[] = {{0, 0, 0, 1, 0}, {2, 2, 1, 1, 1}, {3, 0, 2, 0, 1}};
    for (const Case& c : cases) {
        BmpImageWriter image;
        ASSERT_TRUE(image.InitFromTexture(Geometry(3, 2, kRgba8, c.orientation)));
        ASSERT_TRUE(image.PrepareBuffer());
        const uint8_t row[12] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0};
        ASSERT_TRUE(image.WriteRow(0, 0, 0, row, 3, sizeof row));
        EXPECT_EQ(PixelAt(image, c.firstX, c.firstY)[0], 10) << int{c.orientation};
        EXPECT_EQ(PixelAt(image, c.secondX, c.secondY)[0], 20) << int{c.orientation};
    }
}

TEST(CpuImageTest, MissingChannelsRepeatASingleChannelOrStayZero)
{
    BmpImageWriter one;
    ASSERT_TRUE(one.InitFromTexture(Geometry(2, 1, kR8)));
    ASSERT_TRUE(one.PrepareBuffer());
    const uint8_t gray[2] = {77, 99};
    ASSERT_TRUE(one.WriteRow(0, 0, 0, gray, 2, 2));
    EXPECT_EQ(PixelAt(one, 1, 0)[0], 99);
    EXPECT_EQ(PixelAt(one, 1, 0)[1], 99);
    EXPECT_EQ(PixelAt(one, 1, 0)[2], 99);

    BmpImageWriter two;
    ASSERT_TRUE(two.InitFromTexture(Geometry(1, 1, kRg8)));
    ASSERT_TRUE(two.PrepareBuffer());
    const uint8_t pair[2] = {40, 50};
    ASSERT_TRUE(two.WriteRow(0, 0, 0, pair, 1, 2));
    EXPECT_EQ(PixelAt(two, 0, 0)[0], 40);
    EXPECT_EQ(PixelAt(two, 0, 0)[1], 50);
    EXPECT_EQ(PixelAt(two, 0, 0)[2], 0);
}

TEST(CpuImageTest, FloatSourcesSaturateAndNanBecomesZeroInEightBits)
{
    BmpImageWriter image;
    ASSERT_TRUE(image.InitFromTexture(Geometry(1, 1, kRgba32Float)));
    ASSERT_TRUE(image.PrepareBuffer());
    const float texel[4] = {std::numeric_limits<float>::quiet_NaN(), 3.5f, 0.5f, 1.0f};
    ASSERT_TRUE(image.WriteRow(0, 0, 0, texel, 1, sizeof texel));
    EXPECT_EQ(PixelAt(image, 0, 0)[0], 0);
    EXPECT_EQ(PixelAt(image, 0, 0)[1], 255);
    EXPECT_EQ(PixelAt(image, 0, 0)[2], 128);
}

TEST(CpuImageTest, FloatTargetsReadUnormSrgbAndPackedSources)
{
    FloatImage image;
    CpuImageGeometry geometry = Geometry(2, 1, MakeFormat(10, 2, 4, 5));
    ASSERT_TRUE(image.InitFromTexture(geometry));
    ASSERT_TRUE(image.PrepareBuffer());
    const uint8_t srgb[8] = {255, 0, 128, 0, 51, 51, 51, 0};
    ASSERT_TRUE(image.WriteRow(0, 0, 0, srgb, 2, 8));
    EXPECT_FLOAT_EQ(image.At(0, 0, 0), 1.0f);
    EXPECT_NEAR(image.At(0, 0, 2), std::pow(128 / 255.0f, 2.2f), 1e-6);
    EXPECT_NEAR(image.At(1, 0, 0), std::pow(0.2f, 2.2f), 1e-6);

    FloatImage packed;
    ASSERT_TRUE(packed.InitFromTexture(Geometry(1, 1, kRgb10A2)));
    ASSERT_TRUE(packed.PrepareBuffer());
    const uint32_t word = 1023u | 0u << 10 | 341u << 20 | 3u << 30;
    ASSERT_TRUE(packed.WriteRow(0, 0, 0, &word, 1, 4));
    EXPECT_FLOAT_EQ(packed.At(0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(packed.At(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(packed.At(0, 0, 2), 341 / 1023.0f);
}

TEST(CpuImageTest, InitChoosesTheColourStepOrRefuses)
{
    struct Case {
        uint32_t format;
        uint8_t sourceMode;
        uint8_t requested;
        bool accepted;
        uint8_t step;
    };
    const Case cases[] = {
        {kRgba8, 0, 1, true, 0},         {kRgb10A2, 3, 1, true, 2},  {kRgb10A2, 3, 2, true, 1},
        {kRgb10A2, 3, 0, true, 0},       {kRgb10A2, 3, 3, true, 0},  {kRgb10A2, 3, 4, false, 0},
        {kRgb10A2, 1, 2, false, 0},      {MakeFormat(6, 1, 4, 5), 0, 0, false, 0},
        {MakeFormat(7, 6, 3, 5), 3, 1, true, 2},
    };
    for (const Case& c : cases) {
        BmpImageWriter image;
        CpuImageGeometry geometry = Geometry(2, 2, c.format);
        geometry.colourMode = c.sourceMode;
        EXPECT_EQ(image.InitFromTexture(geometry, c.requested), c.accepted) << std::hex << c.format << " " << int{c.requested};
        if (c.accepted) {
            EXPECT_EQ(image.ColorStep(), c.step);
        }
    }
}

TEST(CpuImageTest, AtlasPutsSlicesSideBySideAndMipsBelow)
{
    BmpImageWriter image;
    CpuImageGeometry geometry = Geometry(4, 4, kRgba8);
    geometry.atlas = 1;
    geometry.arraySize = 2;
    geometry.mipCount = 3;
    ASSERT_TRUE(image.InitFromTexture(geometry));
    EXPECT_EQ(image.Width(), 8);
    EXPECT_EQ(image.Height(), 4 + 2 + 1);
    geometry.width = 40000;
    EXPECT_FALSE(image.InitFromTexture(geometry));
}

// Rows of a read-back: each padded to 256 bytes, every mip of every slice in turn.
std::vector<uint8_t> Readback(uint32_t width, uint32_t height, uint32_t mips, uint32_t slices, uint8_t base)
{
    std::vector<uint8_t> bytes;
    for (uint32_t slice = 0; slice < slices; ++slice) {
        for (uint32_t mip = 0; mip < mips; ++mip) {
            const uint32_t w = std::max(1u, width >> mip), h = std::max(1u, height >> mip);
            for (uint32_t y = 0; y < h; ++y) {
                std::vector<uint8_t> row(256, 0);
                for (uint32_t x = 0; x < w; ++x) {
                    row[4 * x] = static_cast<uint8_t>(base + slice * 100 + mip * 10 + y);
                    row[4 * x + 1] = static_cast<uint8_t>(x);
                }
                bytes.insert(bytes.end(), row.begin(), row.end());
            }
        }
    }
    return bytes;
}

TEST(CpuImageTest, FillFromReadbackConvertsEveryRowOrNothing)
{
    BmpImageWriter image;
    ASSERT_TRUE(image.InitFromTexture(Geometry(3, 2, kRgba8)));
    ASSERT_TRUE(image.PrepareBuffer());
    std::vector<uint8_t> bytes = Readback(3, 2, 1, 1, 7);
    EXPECT_FALSE(image.FillFromReadback({bytes.data(), bytes.size() - 1}));
    EXPECT_EQ(PixelAt(image, 0, 0)[0], 0);
    ASSERT_TRUE(image.FillFromReadback({bytes.data(), bytes.size()}));
    EXPECT_EQ(PixelAt(image, 0, 1)[0], 8);
    EXPECT_EQ(PixelAt(image, 2, 1)[1], 2);

    BmpImageWriter atlas;
    CpuImageGeometry geometry = Geometry(4, 2, kRgba8);
    geometry.atlas = 1;
    geometry.mipCount = 2;
    geometry.arraySize = 2;
    ASSERT_TRUE(atlas.InitFromTexture(geometry));
    ASSERT_TRUE(atlas.PrepareBuffer());
    bytes = Readback(4, 2, 2, 2, 0);
    ASSERT_TRUE(atlas.FillFromReadback({bytes.data(), bytes.size()}));
    EXPECT_EQ(PixelAt(atlas, 0, 1)[0], 1);      // slice 0, mip 0, row 1
    EXPECT_EQ(PixelAt(atlas, 1, 2)[0], 10);     // slice 0, mip 1, row 0
    EXPECT_EQ(PixelAt(atlas, 5, 2)[0], 110);    // slice 1, mip 1, row 0
    EXPECT_EQ(PixelAt(atlas, 7, 0)[1], 3);
}

TEST(HdrColorTest, PqCurvesMatchTheirKnownPoints)
{
    EXPECT_NEAR(PqToLinear(1.0f), 1.0f, 1e-5);
    EXPECT_NEAR(LinearToPq(0.01f), 0.5081f, 1e-3);  // 100 nits
    EXPECT_NEAR(PqToLinear(LinearToPq(0.0203f)), 0.0203f, 1e-5);
    EXPECT_NEAR(PqToLinear(-0.5f), -PqToLinear(0.5f), 1e-7);
    EXPECT_EQ(PqToLinear(0.0f), 0.0f);
}

TEST(HdrColorTest, ToneMapKeepsBlackAndClampsBrightInputs)
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
    ToneMapHdrToSdr(r, g, b);
    EXPECT_NEAR(r, 0.0f, 1e-6);
    EXPECT_NEAR(g, 0.0f, 1e-6);
    EXPECT_NEAR(b, 0.0f, 1e-6);

    float r1 = 0.9f, g1 = 0.7f, b1 = 0.6370792f;
    float r2 = 0.6370792f, g2 = 0.6370792f, b2 = 0.6370792f;
    ToneMapHdrToSdr(r1, g1, b1);
    ToneMapHdrToSdr(r2, g2, b2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(b1, b2);
    EXPECT_GT(r2, 0.9f);

    // A PQ grey of about 100 nits lands in the middle, neutral.
    float gr = 0.5081f, gg = 0.5081f, gb = 0.5081f;
    ToneMapHdrToSdr(gr, gg, gb);
    EXPECT_GT(gr, 0.3f);
    EXPECT_LT(gr, 1.0f);
    EXPECT_NEAR(gr, gg, 2e-3);
    EXPECT_NEAR(gg, gb, 2e-3);
}

TEST(HdrColorTest, GammaBytesFromThresholdsEqualTheRoundedPower)
{
    for (uint32_t step = 0; step <= 200000; ++step) {
        const float display = std::pow(step / 200000.0f, 3.0f);
        const auto expected = static_cast<uint32_t>(std::pow(display, 0.45454544f) * 255.0f + 0.5f);
        ASSERT_EQ(SdrGammaByte(display), expected) << display;
    }
    EXPECT_EQ(SdrGammaByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(SdrGammaByte(1.0f), 255);
}

TEST(CpuImageTest, HdrCaptureIsToneMappedIntoEightBits)
{
    BmpImageWriter image;
    CpuImageGeometry geometry = Geometry(1, 1, kRgb10A2);
    geometry.colourMode = 3;
    ASSERT_TRUE(image.InitFromTexture(geometry, kCpuImageSdrColour));
    ASSERT_TRUE(image.PrepareBuffer());
    // Every code of each channel once, against the tone map of single pixels.
    std::vector<uint32_t> words;
    for (uint32_t code = 0; code < 1024; ++code)
        words.push_back(code | (1023 - code) << 10 | (code * 7 % 1024) << 20);
    CpuImageGeometry row = Geometry(1024, 1, kRgb10A2);
    row.colourMode = 3;
    ASSERT_TRUE(image.InitFromTexture(row, kCpuImageSdrColour));
    ASSERT_TRUE(image.PrepareBuffer());
    ASSERT_TRUE(image.WriteRow(0, 0, 0, words.data(), 1024, words.size() * 4));
    for (uint32_t code = 0; code < 1024; ++code) {
        float r = code / 1023.0f, g = (1023 - code) / 1023.0f, b = (code * 7 % 1024) / 1023.0f;
        ToneMapHdrToSdr(r, g, b);
        ASSERT_EQ(PixelAt(image, code, 0)[0], static_cast<uint8_t>(r * 255 + 0.5f)) << code;
        ASSERT_EQ(PixelAt(image, code, 0)[1], static_cast<uint8_t>(g * 255 + 0.5f)) << code;
        ASSERT_EQ(PixelAt(image, code, 0)[2], static_cast<uint8_t>(b * 255 + 0.5f)) << code;
    }
}

// An RGBA overlay of one colour, fully opaque.
struct OverlayPicture {
    OverlayPicture(uint16_t width, uint16_t height, uint8_t anchor, int16_t marginX = 0, int16_t marginY = 0)
        : bytes(4u * width * height, 200)
    {
        for (size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = 255;
        overlay.pixels = bytes.data();
        overlay.rowPitch = 4u * width;
        overlay.width = width;
        overlay.height = height;
        overlay.anchor = anchor;
        overlay.marginX = marginX;
        overlay.marginY = marginY;
    }
    std::vector<uint8_t> bytes;
    ScreenshotOverlay overlay;
};

std::vector<int> CoveredPixels(const CpuImage& image)
{
    std::vector<int> covered;
    for (uint32_t y = 0; y < image.Height(); ++y)
        for (uint32_t x = 0; x < image.Width(); ++x)
            if (PixelAt(image, x, y)[0] == 200)
                covered.push_back(static_cast<int>(y * image.Width() + x));
    return covered;
}

TEST(CpuImageTest, OverlayAnchorsPlaceThePicture)
{
    struct Case {
        uint8_t anchor;
        int16_t marginX, marginY;
        std::vector<int> covered;
    };
    // A 2 x 2 overlay on a 6 x 4 image.
    const std::vector<Case> cases = {
        {4, 5, 5, {8, 9, 14, 15}},
        {8, 1, 1, {9, 10, 15, 16}},
        {8, 0, 0, {16, 17, 22, 23}},
        {0, 1, 0, {1, 2, 7, 8}},
        {9, 3, 3, {0, 1, 6, 7}},
    };
    for (const Case& c : cases) {
        BmpImageWriter image;
        ASSERT_TRUE(image.InitFromTexture(Geometry(6, 4, kRgba8)));
        ASSERT_TRUE(image.PrepareBuffer());
        OverlayPicture picture(2, 2, c.anchor, c.marginX, c.marginY);
        image.SetOverlay(&picture.overlay);
        image.CompositeOverlay();
        EXPECT_EQ(CoveredPixels(image), c.covered) << int{c.anchor};
    }
}

TEST(CpuImageTest, OverlayLargerThanTheImageIsClippedToIt)
{
    BmpImageWriter image;
    ASSERT_TRUE(image.InitFromTexture(Geometry(4, 3, kRgba8)));
    ASSERT_TRUE(image.PrepareBuffer());
    // 6 x 2 at the bottom right: placed at column 0, row 1, and cut to the image's 4 columns; the
    // two extra columns must not spill into the next row.
    OverlayPicture picture(6, 2, 8);
    image.SetOverlay(&picture.overlay);
    image.CompositeOverlay();
    EXPECT_EQ(CoveredPixels(image), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));

    BmpImageWriter top;
    ASSERT_TRUE(top.InitFromTexture(Geometry(4, 3, kRgba8)));
    ASSERT_TRUE(top.PrepareBuffer());
    OverlayPicture wide(6, 1, 0);
    top.SetOverlay(&wide.overlay);
    top.CompositeOverlay();
    EXPECT_EQ(CoveredPixels(top), (std::vector<int>{0, 1, 2, 3}));
}

TEST(CpuImageTest, OverlayBlendsHalfFloatImagesByAlpha)
{
    JxrImageWriter image;
    ASSERT_TRUE(image.InitFromTexture(Geometry(2, 2, kRgba32Float), kCpuImageSdrColour));
    ASSERT_TRUE(image.PrepareBuffer());
    OverlayPicture picture(1, 1, 0);
    picture.bytes = {255, 0, 51, 128};
    picture.overlay.pixels = picture.bytes.data();
    image.SetOverlay(&picture.overlay);
    image.CompositeOverlay();
    uint16_t bits[3];
    std::memcpy(bits, image.Pixels(), 6);
    const float alpha = 128 / 255.0f;
    EXPECT_NEAR(HalfToFloat(bits[0]), alpha, 1e-3);
    EXPECT_NEAR(HalfToFloat(bits[1]), 0.0f, 1e-3);
    EXPECT_NEAR(HalfToFloat(bits[2]), 0.2f * alpha, 1e-3);
}

} // namespace
