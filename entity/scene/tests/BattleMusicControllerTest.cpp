#include "entity/scene/BattleMusicController.h"

#include <gtest/gtest.h>

#include "entity/core/tests/EntityTestFixture.h"
#include "sound/SoundDirector.h"

namespace {

using namespace entity_test;

class BattleMusicControllerTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {553};
        EntityFixture::SetUp();
        g_soundDirector = CreateWorldObject<SoundDirector>();
        TableWriter rows(1);
        rows.AddRow({1}, TableWriter::Record({0, 8, 100, 0, 0, 0, 0, 11}));  // battle theme
        rows.AddRow({2}, TableWriter::Record({0, 3, 200, 0, 0, 0, 0, 0}));   // closing piece
        rows.AddRow({3}, TableWriter::Record({0, 8, 300, 0, 0, 0, 0, 0}));   // another theme
        Fill(553, rows);
    }
    void TearDown() override
    {
        DestroyWorldObject(g_soundDirector);
        EntityFixture::TearDown();
    }
    BgmPlayer& Bgm() { return g_soundDirector->GetBgmPlayer(); }
    bool Wanted(uint32_t layer) { return (Bgm().GetRequestWord(layer) & BgmPlayer::kRequestBit) != 0; }
    ScriptMusicRequests requests;
};

TEST_F(BattleMusicControllerTest, StartAdvanceAndFinishHandTheMusicOn)
{
    BattleMusicController music;
    music.Start(&requests, 0, 0);
    music.Command(BattleMusicController::kStart, 1);
    EXPECT_EQ(music.GetMusicState(), BattleMusicController::kPlaying);
    EXPECT_EQ(Bgm().GetLayerRow(8), 11);
    EXPECT_EQ(Bgm().GetLayerMusic(8), 100);
    EXPECT_EQ(requests.GetQueued(8, 0), &music);

    music.Command(BattleMusicController::kAdvance, 2);
    EXPECT_EQ(music.GetMusicState(), BattleMusicController::kEnding);
    EXPECT_EQ(music.GetMusicPriority(), 1u);
    EXPECT_FALSE(Wanted(8)) << "the battle theme is released";
    EXPECT_EQ(requests.GetQueued(8, 0), nullptr);
    EXPECT_EQ(Bgm().GetLayerMusic(3), 200);
    EXPECT_TRUE(Wanted(3)) << "the closing piece is resumed";

    music.Command(BattleMusicController::kFinish, 2);
    EXPECT_EQ(music.GetMusicState(), BattleMusicController::kIdle);
    EXPECT_EQ(music.GetMusicPriority(), 0u);
    EXPECT_EQ(music.GetCurrent().value, 0);
}

TEST_F(BattleMusicControllerTest, ACommandThatEndsForGoodStopsLaterCommands)
{
    BattleMusicController music;
    music.Start(&requests, 0, 0);
    music.Command(BattleMusicController::kStart, 1);
    music.Command(BattleMusicController::kAdvanceAndEnd, 3);
    EXPECT_TRUE(music.IsEnded());
    EXPECT_EQ(music.GetMusicState(), BattleMusicController::kEnding);
    EXPECT_EQ(Bgm().GetLayerMusic(8), 300) << "the new value still changes the theme";
    music.Command(BattleMusicController::kFinish, 3);
    EXPECT_EQ(music.GetMusicState(), BattleMusicController::kEnding) << "finish is dropped once ended";

    BattleMusicController disabled;
    disabled.enabled = false;
    disabled.Start(&requests, 0, 0);
    disabled.Command(BattleMusicController::kStart, 1);
    EXPECT_EQ(disabled.GetMusicState(), BattleMusicController::kIdle);
}

}  // namespace
