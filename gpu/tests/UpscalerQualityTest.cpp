#include "gpu/Upscaler.h"
#include "gpu/UpscalerQuality.h"

#include <gtest/gtest.h>

namespace {

TEST(UpscalerQualityTest, AutomaticQualityChoosesByTheOutputsPixels)
{
    struct Case {
        uint32_t width, height, dlss, fsr, xess;
    };
    const Case cases[] = {
        {1280, 720, 6, 1, 102},  {1600, 900, 6, 1, 102},  {1920, 1080, 3, 2, 102},
        {2560, 1440, 3, 2, 101}, {3840, 2160, 1, 3, 101}, {5120, 2880, 4, 4, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(DlssModeForQuality(kUpscalerQualityAutomatic, c.width, c.height), c.dlss);
        EXPECT_EQ(FsrModeForQuality(kUpscalerQualityAutomatic, c.width, c.height), c.fsr);
        EXPECT_EQ(XessSettingForQuality(kUpscalerQualityAutomatic, c.width, c.height), c.xess);
    }
}

TEST(UpscalerQualityTest, EachQualityTypeMapsToItsLibrarySetting)
{
    // Types 0 to 6, then one no library knows.
    const uint32_t dlss[8] = {6, 5, 3, 2, 1, 4, 0, 0};
    const uint32_t fsr[8] = {0, 2, 1, 2, 3, 4, 2, 2};
    const uint32_t xess[8] = {106, 104, 103, 102, 101, 100, 105, 101};
    for (uint8_t type = 0; type < 8; ++type) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(DlssModeForQuality(type, 1920, 1080), dlss[type]);
        EXPECT_EQ(FsrModeForQuality(type, 1920, 1080), fsr[type]);
        EXPECT_EQ(XessSettingForQuality(type, 1920, 1080), xess[type]);
    }
    // A type outside XeSS's mask gives performance.
    EXPECT_EQ(XessSettingForQuality(2, 1920, 1080, 0x01), 101u);
}

TEST(UpscalerQualityTest, FrameGenerationRectangleIsTheLargestCentred16By9)
{
    const UpscalerRectangle wide = LetterboxedRectangle(2560, 1080);
    EXPECT_EQ(wide.x, 320u);
    EXPECT_EQ(wide.y, 0u);
    EXPECT_EQ(wide.width, 1920u);
    EXPECT_EQ(wide.height, 1080u);
    const UpscalerRectangle tall = LetterboxedRectangle(1600, 1200);
    EXPECT_EQ(tall.width, 1600u);
    EXPECT_EQ(tall.height, 900u);
    EXPECT_EQ(tall.x, 0u);
    EXPECT_EQ(tall.y, 150u);
}

}  // namespace
