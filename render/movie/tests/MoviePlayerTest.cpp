#include "render/movie/MoviePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "render/movie/MovieAudioSource.h"
#include "render/movie/MovieResource.h"
#include "host/video/VideoDecoder.h"
#include "sound/SoundManager.h"
#include "tools/content/TableWriter.h"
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
    void TearDown() override
    {
        SoundManager::Destroy();
        std::filesystem::remove_all(folder);
    }

    // A sound file beside the movie (the sound manager reads no bytes of it yet).
    std::string WriteSound()
    {
        const std::string sound = (folder / "clip.ogg").string();
        EXPECT_TRUE(WriteBytesToFile(sound, {1, 2, 3, 4}));
        return sound;
    }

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
    // No GPU device here: the movie is ready, without an output texture.
    ASSERT_EQ(player.Update(), kResultMovieNoOutput);
    EXPECT_EQ(player.GetOutputTexture(), nullptr);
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

TEST_F(MoviePlayerTest, TheSoundStreamPlaysPausesAndGoesWithThePicture)
{
    SoundManager* sound = SoundManager::Create();
    ASSERT_NE(sound, nullptr);
    const std::string soundFile = WriteSound();
    MoviePlayer player;
    ASSERT_TRUE(player.Create(true));
    ASSERT_EQ(player.Open(movie.c_str(), soundFile.c_str()), 0);
    EXPECT_TRUE(player.HasAudio());
    ASSERT_EQ(player.Update(), kResultMovieNoOutput);
    ASSERT_EQ(player.GetState(), MoviePlayer::kStateReady);

    ASSERT_EQ(player.PlayFrom(0.1), 0);
    // The sound manager's slot of the stream is the first and only one.
    SoundHandle stream;
    stream.slot = 0;
    EXPECT_TRUE(sound->IsSoundPlaying(stream));
    EXPECT_FLOAT_EQ(sound->GetSoundPosition(stream), 0.1f);
    ASSERT_EQ(player.Pause(), 0);
    EXPECT_TRUE(sound->IsSoundPaused(stream));
    ASSERT_EQ(player.Resume(), 0);
    EXPECT_TRUE(sound->IsSoundPlaying(stream));
    player.Close();
    EXPECT_TRUE(sound->IsSoundReleased(stream));

    // Opened again without a sound, the earlier stream's source is no longer part of the movie.
    ASSERT_EQ(player.Open(movie.c_str()), 0);
    EXPECT_FALSE(player.HasAudio());
}

TEST_F(MoviePlayerTest, SoundRulesOfOpening)
{
    MoviePlayer player;
    ASSERT_TRUE(player.Create(true));
    // Without a sound manager the movie plays without its sound.
    ASSERT_EQ(player.Open(movie.c_str(), WriteSound().c_str()), 0);
    EXPECT_FALSE(player.HasAudio());
    player.Close();

    SoundManager* sound = SoundManager::Create();
    ASSERT_NE(sound, nullptr);
    sound->SetDisabled(true);
    ASSERT_EQ(player.Open(movie.c_str(), WriteSound().c_str()), 0);
    EXPECT_FALSE(player.HasAudio()) << "a disabled manager plays no sound";
    player.Close();
    sound->SetDisabled(false);

    // A sound file that exists nowhere fails the whole movie.
    EXPECT_EQ(player.Open(movie.c_str(), (folder / "none.ogg").string().c_str()), kResultMovieAudioMissing);
    EXPECT_EQ(player.GetState(), MoviePlayer::kStateFailed);
    player.Close();

    // A stream the manager gives up while the movie opens stops the sound with 0x96140009.
    ASSERT_EQ(player.Open(movie.c_str(), WriteSound().c_str()), 0);
    sound->Shutdown();
    EXPECT_EQ(player.Update(), kResultMovieAudioMissing);
    EXPECT_EQ(player.GetState(), MoviePlayer::kStateOpening);
}

TEST_F(MoviePlayerTest, AMovieResourceCarriesItsSoundPath)
{
    SoundManager::Create();
    const std::string soundFile = WriteSound();
    Resource* resource = MovieResource::Create(nullptr, const_cast<char*>(soundFile.c_str()));
    ASSERT_NE(resource, nullptr);
    auto* withSound = static_cast<MovieResource*>(resource);
    EXPECT_EQ(withSound->GetAudioPath(), soundFile);
    withSound->SetPath(movie.c_str());
    EXPECT_EQ(withSound->Update(), Resource::kStepRetry);
    EXPECT_EQ(withSound->Update(), Resource::kStepNext);
    EXPECT_TRUE(withSound->GetPlayer()->HasAudio());
    withSound->Release();

    auto* silent = static_cast<MovieResource*>(MovieResource::Create(nullptr, nullptr));
    EXPECT_TRUE(silent->GetAudioPath().empty());
    silent->Release();
}

}  // namespace
