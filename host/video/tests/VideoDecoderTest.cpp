#include "host/video/VideoDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "tools/video/MovieWriter.h"

namespace {

class VideoDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::StartVideoSupport();
        folder = std::filesystem::temp_directory_path() / ("torvale-video-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        movie = (folder / "clip.avi").string();
        ASSERT_TRUE(WriteTestMovie(movie, 64, 48, 10, 10));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string movie;
};

TEST_F(VideoDecoderTest, PlaysToTheEndAndSeeksBack)
{
    host::VideoDecoder decoder;
    ASSERT_EQ(decoder.Open(movie.c_str()), 0);
    EXPECT_EQ(decoder.GetState(), host::VideoState::kReady);
    EXPECT_EQ(decoder.GetWidth(), 64);
    EXPECT_EQ(decoder.GetHeight(), 48);
    ASSERT_EQ(decoder.Play(), 0);
    EXPECT_EQ(decoder.GetPicture().timeMs, 0);
    ASSERT_EQ(decoder.GetPicture().planeCount, 3);
    EXPECT_EQ(decoder.GetPicture().planes[1].width, 32);

    ASSERT_EQ(decoder.Update(250), 0);
    EXPECT_EQ(decoder.GetPicture().timeMs, 300) << "the first frame at or after the clock";
    EXPECT_NEAR(decoder.GetPicture().planes[0].bytes[0], 24, 6);

    ASSERT_EQ(decoder.Pause(), 0);
    ASSERT_EQ(decoder.Update(1000), 0);
    EXPECT_EQ(decoder.GetTimeMs(), 250) << "a paused movie keeps its time";
    ASSERT_EQ(decoder.Resume(), 0);
    ASSERT_EQ(decoder.Update(10000), 0);
    EXPECT_EQ(decoder.GetState(), host::VideoState::kFinished);
    EXPECT_EQ(decoder.GetPicture().timeMs, 900) << "the last frame stays";

    ASSERT_EQ(decoder.Seek(0), 0);
    EXPECT_EQ(decoder.GetState(), host::VideoState::kReady);
    EXPECT_EQ(decoder.GetPicture().timeMs, 0);
    EXPECT_NEAR(decoder.GetPicture().planes[0].bytes[0], 0, 6);
}

TEST_F(VideoDecoderTest, OpensItCannotServeAreRefused)
{
    host::VideoDecoder decoder;
    EXPECT_EQ(decoder.Open((folder / "missing.avi").string().c_str()), host::kResultVideoOpenFailed);
    const std::string text = (folder / "text.avi").string();
    FILE* file = std::fopen(text.c_str(), "wb");
    std::fputs("not a movie at all", file);
    std::fclose(file);
    EXPECT_EQ(decoder.Open(text.c_str()), host::kResultVideoOpenFailed);
    EXPECT_EQ(decoder.GetState(), host::VideoState::kIdle);
    EXPECT_EQ(decoder.Play(), host::kResultVideoBadState);
}

}  // namespace
