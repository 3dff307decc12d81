#include "render/VideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "tools/video/MovieWriter.h"

namespace {

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::StartVideoSupport();
        folder = std::filesystem::temp_directory_path() / ("torvale-videoplayer-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        movie = (folder / "clip.avi").string();
        ASSERT_TRUE(WriteTestMovie(movie, 48, 32, 9, 30));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string movie;
};

}  // namespace

TEST_F(VideoPlayerTest, WithoutAnOpenFileEveryOperationRefusesAndEveryTestIsFalse)
{
    VideoPlayer player;
    MovieFrameSet frames;
    MovieVideoInfo info;
    const Result answers[] = {player.Update(),           player.Close(),          player.Play(),
                              player.Stop(),             player.Pause(),          player.Resume(),
                              player.SeekToFrame(2),     player.SeekToMilliseconds(5),
                              player.FillFrameSet(&frames), player.FillVideoInfo(&info)};
    for (Result answer : answers)
        EXPECT_EQ(answer, kResultVideoPlayerNotOpen);
    EXPECT_EQ(player.GetTimeMs(), 0);
    EXPECT_FALSE(player.IsIdle() || player.IsOpening() || player.IsReady() || player.IsPlaying() ||
                 player.IsPaused() || player.IsFinished());

    EXPECT_EQ(player.Open((folder / "missing.avi").string().c_str()), kResultVideoPlayerNotOpen);
    EXPECT_EQ(player.Open(nullptr), kResultVideoPlayerNotOpen);
    EXPECT_FALSE(player.IsReady());
}

TEST_F(VideoPlayerTest, PlaysOneFrameAnUpdateAndFinishes)
{
    VideoPlayer player;
    ASSERT_EQ(player.Open(movie.c_str()), kResultOk);
    EXPECT_TRUE(player.IsReady());
    MovieVideoInfo info;
    ASSERT_EQ(player.FillVideoInfo(&info), kResultOk);
    EXPECT_EQ(info.width, 48);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.pixelFormat, 2);

    ASSERT_EQ(player.Play(), kResultOk);
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_EQ(player.Update(), kResultOk);
    EXPECT_EQ(player.GetTimeMs(), VideoPlayer::kFrameMs);
    MovieFrameSet frames;
    ASSERT_EQ(player.FillFrameSet(&frames), kResultOk);
    ASSERT_NE(frames.picture, nullptr);
    EXPECT_EQ(frames.timeMs, VideoPlayer::kFrameMs);
    EXPECT_EQ(frames.picture->planes[0].width, 48);

    ASSERT_EQ(player.Pause(), kResultOk);
    EXPECT_TRUE(player.IsPaused());
    ASSERT_EQ(player.Update(), kResultOk);
    EXPECT_EQ(player.GetTimeMs(), VideoPlayer::kFrameMs) << "a paused movie stands";
    ASSERT_EQ(player.Resume(), kResultOk);

    // Frame 6 of 30 a second is at 200 ms.
    ASSERT_EQ(player.SeekToFrame(6), kResultOk);
    EXPECT_EQ(player.GetTimeMs(), 200);
    for (int i = 0; i < 10 && !player.IsFinished(); ++i)
        ASSERT_EQ(player.Update(), kResultOk);
    EXPECT_TRUE(player.IsFinished());

    // Playing a finished movie starts it again from the beginning.
    ASSERT_EQ(player.Play(), kResultOk);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.GetTimeMs(), 0);

    ASSERT_EQ(player.Close(), kResultOk);
    EXPECT_EQ(player.Close(), kResultVideoPlayerNotOpen);
}
