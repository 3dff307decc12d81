#include "render/movie/MoviePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "render/movie/MovieResource.h"
#include "host/video/VideoDecoder.h"
#include "tools/video/MovieWriter.h"

namespace {

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::StartVideoSupport();
        folder = std::filesystem::temp_directory_path() / ("torvale-movie-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        movie = (folder / "clip.avi").string();
        ASSERT_TRUE(WriteTestMovie(movie, 32, 32, 6, 30));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string movie;
};

TEST_F(MoviePlayerTest, OpensPlaysAndFinishes)
{
    MoviePlayer player;
    ASSERT_TRUE(player.Create(false));
    MovieVideoInfo info;
    EXPECT_EQ(player.GetVideoInfo(&info), kResultMovieBadState);
    EXPECT_EQ(player.PlayFrom(0.0), kResultMovieBadState) << "not open yet";
    ASSERT_EQ(player.Open(movie.c_str()), 0);
    EXPECT_EQ(player.Open(movie.c_str()), kResultMovieBadState) << "only from idle";
    ASSERT_EQ(player.Update(), 0);
    ASSERT_EQ(player.GetState(), MoviePlayer::kStateReady);
    ASSERT_EQ(player.GetVideoInfo(&info), 0);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 32);

    ASSERT_EQ(player.PlayFrom(0.0), 0);
    EXPECT_EQ(player.GetState(), MoviePlayer::kStatePlaying);
    ASSERT_EQ(player.Pause(), 0);
    EXPECT_EQ(player.Pause(), kResultMovieBadState);
    ASSERT_EQ(player.Resume(), 0);
    for (int step = 0; step < 20 && player.GetState() != MoviePlayer::kStateFinished; ++step) {
        ASSERT_EQ(player.Update(), 0);
    }
    EXPECT_EQ(player.GetState(), MoviePlayer::kStateFinished);
    EXPECT_GT(player.GetPlaybackTime(), 0.15);
    EXPECT_EQ(player.PlayFrom(0.0), kResultMovieBadState);
    player.Close();
    EXPECT_EQ(player.GetState(), MoviePlayer::kStateIdle);
}

TEST_F(MoviePlayerTest, AMissingMovieFailsToOpen)
{
    MoviePlayer player;
    ASSERT_TRUE(player.Create(true));
    EXPECT_EQ(player.Open((folder / "none.avi").string().c_str()), host::kResultVideoOpenFailed);
    EXPECT_EQ(player.GetState(), MoviePlayer::kStateFailed);
}

TEST_F(MoviePlayerTest, ASecondMovieResourceWaitsForTheFirst)
{
    auto* first = new MovieResource();
    first->SetPath(movie.c_str());
    auto* second = new MovieResource();
    second->SetPath(movie.c_str());
    EXPECT_EQ(first->Update(), Resource::kStepRetry);
    EXPECT_EQ(first->GetOpenState(), MovieResource::kOpening);
    EXPECT_EQ(second->Update(), Resource::kStepRetry);
    EXPECT_EQ(second->GetOpenState(), MovieResource::kNotStarted) << "the first is opening";

    EXPECT_EQ(first->Update(), Resource::kStepNext);
    EXPECT_EQ(first->GetOpenState(), MovieResource::kDone);
    EXPECT_EQ(first->GetLoadState(), Resource::kLoadDataReady);
    EXPECT_EQ(first->GetPlayer()->GetState(), MoviePlayer::kStateReady);
    EXPECT_FALSE(MovieResource::IsAMovieOpening());

    EXPECT_EQ(second->Update(), Resource::kStepRetry);
    EXPECT_EQ(second->GetOpenState(), MovieResource::kOpening);
    second->Release();  // gone while opening: the turn is given back
    EXPECT_FALSE(MovieResource::IsAMovieOpening());
    first->Release();
}

}  // namespace
