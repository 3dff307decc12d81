#include "data/storage/StorageSystem.h"
#include "gpu/capture/BufferCapture.h"
#include "gpu/capture/CaptureResults.h"
#include "gpu/capture/DdsCapture.h"
#include "gpu/capture/ImageCapture.h"
#include "gpu/format/GpuFormat.h"
#include "host/file/FileError.h"
#include "host/file/FileFaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRgba8 = kGpuFormatR8G8B8A8Unorm;

class CaptureWritersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("torvale_capture_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        host::ClearFileFaults();
        std::filesystem::remove_all(m_folder);
    }
    std::string PathOf(const char* name) const { return (m_folder / name).string(); }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A cleared 3 x 2 RGBA8 scene as the GPU reads it back: each row padded to 256 bytes.
    static std::vector<uint8_t> ClearedScene(uint32_t width, uint32_t height, const uint8_t (&colour)[4])
    {
        std::vector<uint8_t> bytes(size_t{256} * height, 0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(&bytes[y * 256 + x * 4], colour, 4);
        return bytes;
    }

    std::filesystem::path m_folder;
};

CaptureTexture Texture(uint16_t width, uint16_t height, uint32_t format = kRgba8)
{
    CaptureTexture texture;
    texture.format = format;
    texture.width = width;
    texture.height = height;
    return texture;
}

uint32_t Get32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

TEST(ImageEncoderSettingsTest, DefaultsByKind)
{
    struct Case {
        uint8_t kind;
        uint8_t quality;
    };
    const Case cases[] = {{0, 0}, {1, 75}, {2, 255}, {3, 0}, {4, 0}, {5, 75}, {6, 75}};
    for (const Case& c : cases) {
        const ImageEncoderSettings settings = ImageEncoderSettings::Create(c.kind);
        EXPECT_EQ(settings.kind, c.kind);
        EXPECT_EQ(settings.quality, c.quality) << int{c.kind};
        EXPECT_EQ(settings.orientation, 0);
        EXPECT_EQ(settings.overlay, 0);
    }
    EXPECT_EQ(ImageEncoderSettings{}.kind, ImageEncoderSettings::kPng);
}

TEST_F(CaptureWritersTest, ClearedSceneIsWrittenAsBmpWithPaddedRows)
{
    ImageCapture capture(ImageEncoderSettings::Create(ImageEncoderSettings::kBmp), Texture(3, 2));
    ASSERT_TRUE(capture.CreateEncoder());
    capture.SetPath(PathOf("shot.bmp").c_str());
    const uint8_t colour[4] = {10, 20, 30, 255};
    const std::vector<uint8_t> scene = ClearedScene(3, 2, colour);
    ASSERT_EQ(capture.Complete({scene.data(), scene.size()}), kResultOk);

    const std::vector<uint8_t> file = ReadFile(PathOf("shot.bmp"));
    ASSERT_EQ(file.size(), 54u + 12u * 2u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Get32(&file[2]), 78u);
    EXPECT_EQ(Get32(&file[10]), 54u);
    EXPECT_EQ(Get32(&file[14]), 40u);
    EXPECT_EQ(Get32(&file[18]), 3u);
    EXPECT_EQ(static_cast<int32_t>(Get32(&file[22])), -2);
    EXPECT_EQ(Get32(&file[34]), 24u);
    // Blue, green, red per pixel; three padding bytes end each row.
    EXPECT_EQ(file[54], 30);
    EXPECT_EQ(file[55], 20);
    EXPECT_EQ(file[56], 10);
    EXPECT_EQ(file[54 + 12], 30);
}

TEST_F(CaptureWritersTest, EveryImageKindWritesItsOwnFormat)
{
    struct Case {
        uint8_t kind;
        const char* name;
        std::vector<uint8_t> magic;
    };
    const std::vector<Case> cases = {
        {ImageEncoderSettings::kPng, "shot.png", {0x89, 'P', 'N', 'G'}},
        {ImageEncoderSettings::kJpeg, "shot.jpg", {0xFF, 0xD8, 0xFF}},
        {ImageEncoderSettings::kJpegXr, "shot.jxr", {'I', 'I', 0xBC}},
    };
    const uint8_t colour[4] = {200, 100, 50, 255};
    const std::vector<uint8_t> scene = ClearedScene(16, 8, colour);
    for (const Case& c : cases) {
        ImageCapture capture(ImageEncoderSettings::Create(c.kind), Texture(16, 8));
        ASSERT_TRUE(capture.CreateEncoder()) << c.name;
        capture.SetPath(PathOf(c.name).c_str());
        ASSERT_EQ(capture.Complete({scene.data(), scene.size()}), kResultOk) << c.name;
        const std::vector<uint8_t> file = ReadFile(PathOf(c.name));
        ASSERT_GE(file.size(), c.magic.size());
        EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), file.begin())) << c.name;
    }

    // JPEG XL only where its libraries are present.
    ImageCapture jxl(ImageEncoderSettings::Create(ImageEncoderSettings::kJpegXl), Texture(16, 8));
    if (jxl.CreateEncoder()) {
        jxl.SetPath(PathOf("shot.jxl").c_str());
        ASSERT_EQ(jxl.Complete({scene.data(), scene.size()}), kResultOk);
        const std::vector<uint8_t> file = ReadFile(PathOf("shot.jxl"));
        ASSERT_GE(file.size(), 2u);
        const bool bare = file[0] == 0xFF && file[1] == 0x0A;
        const bool boxed = file.size() >= 8 && std::memcmp(&file[4], "JXL ", 4) == 0;
        EXPECT_TRUE(bare || boxed);
    }
}

TEST_F(CaptureWritersTest, EncoderIsRefusedForDdsUnknownKindsAndUnreadableFormats)
{
    EXPECT_FALSE(ImageCapture(ImageEncoderSettings::Create(3), Texture(4, 4)).CreateEncoder());
    EXPECT_FALSE(ImageCapture(ImageEncoderSettings::Create(4), Texture(4, 4)).CreateEncoder());
    EXPECT_FALSE(ImageCapture(ImageEncoderSettings::Create(0), Texture(4, 4, 0x061450)).CreateEncoder());
}

TEST_F(CaptureWritersTest, FailuresGiveTheirCodesAndLeaveNoFile)
{
    const uint8_t colour[4] = {1, 2, 3, 4};
    const std::vector<uint8_t> scene = ClearedScene(3, 2, colour);

    ImageCapture unreadable(ImageEncoderSettings::Create(ImageEncoderSettings::kPng), Texture(3, 2));
    ASSERT_TRUE(unreadable.CreateEncoder());
    unreadable.SetPath(PathOf("never.png").c_str());
    EXPECT_EQ(unreadable.Complete({nullptr, 0}), kResultCaptureFailed);
    EXPECT_EQ(unreadable.Complete({scene.data(), scene.size() - 1}), kResultCaptureFailed);
    EXPECT_FALSE(FileExists(PathOf("never.png").c_str()));

    // A file inside a file cannot be opened.
    std::ofstream(PathOf("plain")) << "x";
    ImageCapture unopenable(ImageEncoderSettings::Create(ImageEncoderSettings::kBmp), Texture(3, 2));
    ASSERT_TRUE(unopenable.CreateEncoder());
    unopenable.SetPath(PathOf("plain/shot.bmp").c_str());
    EXPECT_EQ(unopenable.Complete({scene.data(), scene.size()}), kResultCaptureFileNotOpened);

    ImageCapture full(ImageEncoderSettings::Create(ImageEncoderSettings::kBmp), Texture(3, 2));
    ASSERT_TRUE(full.CreateEncoder());
    full.SetPath(PathOf("full.bmp").c_str());
    host::FailNthFileOperation(host::FileFaultPoint::Write, 2, host::kErrorDiskFull);
    EXPECT_EQ(full.Complete({scene.data(), scene.size()}), kResultCaptureWriteFailed);
    EXPECT_FALSE(FileExists(PathOf("full.bmp").c_str()));
}

TEST_F(CaptureWritersTest, BufferCaptureWritesTheBytesAsTheyAre)
{
    const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5};
    BufferCapture capture(4);
    capture.SetPath(PathOf("buffer.bin").c_str());
    EXPECT_EQ(capture.Complete({bytes.data(), 3}), kResultCaptureFailed);
    ASSERT_EQ(capture.Complete({bytes.data(), bytes.size()}), kResultOk);
    EXPECT_EQ(ReadFile(PathOf("buffer.bin")), (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(DdsCaptureTest, HeaderFollowsTheTextureKind)
{
    struct Case {
        uint8_t dimension;
        uint16_t depth, mips, arraySize;
        uint32_t flags, caps, caps2, resourceDimension, miscFlag, dx10ArraySize, headerDepth;
    };
    const Case cases[] = {
        {2, 1, 1, 1, 0xF, 0x1000, 0, 3, 0, 1, 0},
        {2, 1, 3, 2, 0x2000F, 0x401008, 0, 3, 0, 2, 0},
        {3, 4, 2, 1, 0x80000F | 0x20000, 0x401008 | 8, 0x200000, 4, 0, 1, 4},
        {4, 1, 1, 12, 0xF, 0x1000 | 8, 0xFE00, 3, 4, 2, 0},
        {1, 1, 1, 1, 0xF, 0x1000, 0, 2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CaptureTexture texture = Texture(8, 4);
        texture.dimension = c.dimension;
        texture.depth = c.depth;
        texture.mipCount = c.mips;
        texture.arraySize = c.arraySize;
        DdsCapture capture;
        ASSERT_TRUE(capture.BuildHeader(texture, kRgba8));
        const DdsHeader& header = capture.Header();
        EXPECT_EQ(header.size, 124u);
        EXPECT_EQ(header.flags, c.flags) << int{c.dimension};
        EXPECT_EQ(header.caps, c.caps) << int{c.dimension};
        EXPECT_EQ(header.caps2, c.caps2) << int{c.dimension};
        EXPECT_EQ(header.depth, c.headerDepth);
        EXPECT_EQ(header.pitchOrLinearSize, 32u);
        EXPECT_EQ(header.mipMapCount, c.mips);
        EXPECT_EQ(header.pixelFormat.size, 32u);
        EXPECT_EQ(header.pixelFormat.flags, 4u);
        EXPECT_EQ(header.pixelFormat.fourCC, kDdsDx10);
        EXPECT_EQ(capture.HeaderDx10().dxgiFormat, GpuFormatToDxgi(kRgba8));
        EXPECT_EQ(capture.HeaderDx10().resourceDimension, c.resourceDimension);
        EXPECT_EQ(capture.HeaderDx10().miscFlag, c.miscFlag);
        EXPECT_EQ(capture.HeaderDx10().arraySize, c.dx10ArraySize);
    }
}

TEST_F(CaptureWritersTest, DdsFileHoldsHeadersAndUnpaddedTexels)
{
    CaptureTexture texture = Texture(3, 2);
    texture.mipCount = 2;
    DdsCapture capture;
    ASSERT_TRUE(capture.BuildHeader(texture, kRgba8));
    // Mip 0: 2 rows of 12 bytes; mip 1: 1 row of 4 bytes (rounded up to 8).
    EXPECT_EQ(capture.ImageSize(), 24u + 8u);
    std::vector<uint8_t> readback(256 * 3, 0);
    for (uint32_t row = 0; row < 3; ++row)
        std::memset(&readback[row * 256], static_cast<int>(row + 1), row < 2 ? 12 : 4);
    capture.SetPath(PathOf("shot.dds").c_str());
    EXPECT_EQ(capture.Complete({readback.data(), readback.size() - 1}), kResultCaptureFailed);
    ASSERT_EQ(capture.Complete({readback.data(), readback.size()}), kResultOk);
    std::vector<uint8_t> file = ReadFile(PathOf("shot.dds"));
    ASSERT_EQ(file.size(), 148u + 32u);
    EXPECT_EQ(std::memcmp(file.data(), "DDS ", 4), 0);
    EXPECT_EQ(file[148], 1);
    EXPECT_EQ(file[148 + 12], 2);
    EXPECT_EQ(file[148 + 24], 3);

    // Without the DX10 code the extension is left out.
    capture.Header().pixelFormat.fourCC = 0x31545844;  // "DXT1"
    ASSERT_EQ(capture.Complete({readback.data(), readback.size()}), kResultOk);
    file = ReadFile(PathOf("shot.dds"));
    EXPECT_EQ(file.size(), 128u + 32u);
}

} // namespace
