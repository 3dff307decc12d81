#include "render/movie/MovieRegistry.h"

#include <gtest/gtest.h>

namespace {

class FakePlayer final : public MoviePlayer {
public:
    explicit FakePlayer(int32_t state) : state(state) {}
    int32_t GetState() const override { return state; }
    Result Pause() override { ++pauses; return 0; }
    Result Resume() override { ++resumes; return 0; }
    Result Update() override { ++advances; return 0; }

    int32_t state;
    int pauses = 0;
    int resumes = 0;
    int advances = 0;
};

TEST(MovieRegistryTest, PausesOnlyPlayingPlayers)
{
    FakePlayer playing(MoviePlayer::kStatePlaying);
    FakePlayer loading(1);
    g_movieRegistry = CreateWorldObject<MovieRegistry>();
    ASSERT_TRUE(g_movieRegistry->Add(&playing));
    ASSERT_TRUE(g_movieRegistry->Add(&loading));
    EXPECT_FALSE(g_movieRegistry->Add(&playing));
    g_movieRegistry->PauseAll();
    EXPECT_EQ(playing.pauses, 1);
    EXPECT_EQ(loading.pauses, 0);
    g_movieRegistry->ResumeAll();
    g_movieRegistry->AdvanceAll();
    EXPECT_EQ(playing.resumes + loading.resumes, 2);
    EXPECT_EQ(loading.advances, 1);
    EXPECT_TRUE(g_movieRegistry->Remove(&loading));
    EXPECT_EQ(g_movieRegistry->Count(), 1u);
    DestroyWorldObject(g_movieRegistry);
    EXPECT_EQ(g_movieRegistry, nullptr);
}

}  // namespace
