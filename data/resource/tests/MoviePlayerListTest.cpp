#include "data/resource/MoviePlayerList.h"

#include <gtest/gtest.h>

namespace {

class FakePlayer final : public MoviePlayer {
public:
    explicit FakePlayer(int32_t state) : state(state) {}
    int32_t GetState() const override { return state; }
    void Pause() override { ++pauses; }
    void Resume() override { ++resumes; }
    void Advance() override { ++advances; }

    int32_t state;
    int pauses = 0;
    int resumes = 0;
    int advances = 0;
};

TEST(MoviePlayerListTest, PausesOnlyPlayingPlayers)
{
    FakePlayer playing(MoviePlayer::kStatePlaying);
    FakePlayer loading(1);
    g_moviePlayerList = CreateWorldObject<MoviePlayerList>();
    ASSERT_TRUE(g_moviePlayerList->Add(&playing));
    ASSERT_TRUE(g_moviePlayerList->Add(&loading));
    EXPECT_FALSE(g_moviePlayerList->Add(&playing));
    g_moviePlayerList->PauseAll();
    EXPECT_EQ(playing.pauses, 1);
    EXPECT_EQ(loading.pauses, 0);
    g_moviePlayerList->ResumeAll();
    g_moviePlayerList->AdvanceAll();
    EXPECT_EQ(playing.resumes + loading.resumes, 2);
    EXPECT_EQ(loading.advances, 1);
    EXPECT_TRUE(g_moviePlayerList->Remove(&loading));
    EXPECT_EQ(g_moviePlayerList->Count(), 1u);
    DestroyWorldObject(g_moviePlayerList);
    EXPECT_EQ(g_moviePlayerList, nullptr);
}

}  // namespace
