#include "render/movie/MoviePlayer.h"
#include "render/movie/MovieResource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "data/path/PathHash.h"
#include "data/resource/ResourceFactory.h"
#include "data/resource/ResourceManager.h"
#include "data/storage/StorageSystem.h"
#include "host/video/VideoDecoder.h"
#include "tools/video/MovieWriter.h"

namespace {

// A content folder with the storage system and the resource manager started over it.
class MovieContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::StartVideoSupport();
        root = std::filesystem::temp_directory_path() / ("torvale-movie-content-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data" / "movie" / "event");
        std::filesystem::create_directories(root / "data" / "movie" / "howto");
        ASSERT_EQ(StorageSystem::Create(0, true, StorageOptionsUnderFolder(root.string())), 0);
        manager = ResourceManager::Create(2);
        ASSERT_EQ(manager->Initialize(), 0);
    }
    void TearDown() override
    {
        manager->Shutdown();
        ResourceManager::Destroy();
        StorageSystem::Destroy();
        std::filesystem::remove_all(root);
    }

    void WriteMovie(const char* contentPath)
    {
        ASSERT_TRUE(WriteTestMovie((root / "data" / contentPath).string(), 32, 32, 3, 30));
    }
    int32_t OpenState(const char* contentPath)
    {
        MoviePlayer player;
        EXPECT_TRUE(player.Create(false));
        if (Failed(player.Open(contentPath))) {
            return player.GetState();
        }
        player.Update();
        return player.GetState();
    }
    bool WaitFinished(Resource* r)
    {
        for (int i = 0; i < 20000 && r->GetLoadState() != Resource::kLoadFinished; ++i) {
            manager->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return r->GetLoadState() == Resource::kLoadFinished;
    }

    std::filesystem::path root;
    ResourceManager* manager = nullptr;
};

}  // namespace

TEST_F(MovieContentTest, HowToMoviesHaveNoQualityVariants)
{
    WriteMovie("movie/event/a.h.avi");
    WriteMovie("movie/howto/b.avi");
    WriteMovie("movie/howto/c.h.avi");
    EXPECT_EQ(OpenState("movie/event/a.avi"), MoviePlayer::kStateReady) << "the full-quality variant is found";
    EXPECT_EQ(OpenState("movie/howto/b.avi"), MoviePlayer::kStateReady);
    EXPECT_EQ(OpenState("movie/howto/c.avi"), MoviePlayer::kStateFailed) << "no variant is looked for";
}

TEST_F(MovieContentTest, AMovieLoadsThroughTheResourceManagerWithItsFactory)
{
    WriteMovie("movie/event/a.avi");
    const char* path = "movie/event/a.avi";
    Resource* resource =
        manager->Load(path, HashResourcePath(path), false, ResourceFactory::Make(&MovieResource::Create), nullptr);
    ASSERT_NE(resource, nullptr);
    ASSERT_TRUE(WaitFinished(resource));
    EXPECT_EQ(resource->GetResultState(), Resource::kResultLoaded);
    auto* movie = static_cast<MovieResource*>(resource);
    ASSERT_NE(movie->GetPlayer(), nullptr);
    EXPECT_EQ(movie->GetPlayer()->GetState(), MoviePlayer::kStateReady);
    EXPECT_FALSE(MovieResource::IsAMovieOpening());

    // A movie that is missing still finishes its load, with its player failed.
    const char* missing = "movie/event/none.avi";
    Resource* failed =
        manager->Load(missing, HashResourcePath(missing), false, ResourceFactory::Make(&MovieResource::Create), nullptr);
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(WaitFinished(failed));
    ASSERT_NE(static_cast<MovieResource*>(failed)->GetPlayer(), nullptr);
    EXPECT_EQ(static_cast<MovieResource*>(failed)->GetPlayer()->GetState(), MoviePlayer::kStateFailed);
    failed->Release();
    resource->Release();
}
