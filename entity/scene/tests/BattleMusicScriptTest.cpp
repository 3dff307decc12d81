#include "entity/scene/BattleMusicController.h"

#include <gtest/gtest.h>

#include "entity/core/tests/EntityTestFixture.h"
#include "entity/scene/ScriptRequestFlags.h"
#include "entity/scene/ScriptServices.h"
#include "entity/scene/ScriptTrigger.h"
#include "sound/SoundDirector.h"
#include "story/SceneScript.h"
#include "story/ScriptSystem.h"

namespace {

using namespace entity_test;

class MusicPlayingScript final : public SceneScript {
public:
    void PlayBattleMusic(int32_t value) override { played.push_back(value); }
    std::vector<int32_t> played;
};

// Rows of table 553: {key, layer, music id, type, list offset, list count, -, music row} and,
// for the script-played rows, one condition entry {tag, value} after the eight words.
class BattleMusicScriptTest : public EntityFixture {
protected:
    void SetUp() override
    {
        extraTables = {553};
        EntityFixture::SetUp();
        g_soundDirector = CreateWorldObject<SoundDirector>();
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        ASSERT_TRUE(InstallScriptServices(*g_scriptSystem, &allocator));
        TableWriter rows(1);
        rows.AddRow({1}, TableWriter::Record({0, 8, 100, 1, 0, 0, 0, 11}));
        rows.AddRow({2}, TableWriter::Record({0, 3, 200, 6, 32, 1, 0, 0, 48, 77}));  // played by script 77
        rows.AddRow({3}, TableWriter::Record({0, 3, 300, 6, 32, 0, 0, 0, 48, 77}));  // empty list
        rows.AddRow({4}, TableWriter::Record({0, 0, 400, 1, 0, 0, 0, 12}));          // no layer
        rows.AddRow({5}, TableWriter::Record({0, 2, 500, 6, 4000, 1, 0, 0}));        // list past the table
        Fill(553, rows);
        g_scriptSystem->RegisterScript(3, 77, &script);
    }
    void TearDown() override
    {
        DestroyWorldObject(g_scriptSystem);
        DestroyWorldObject(g_soundDirector);
        EntityFixture::TearDown();
    }
    BgmPlayer& Bgm() { return g_soundDirector->GetBgmPlayer(); }
    world_object_detail::DefaultAllocatorRef allocator;
    MusicPlayingScript script;
};

TEST_F(BattleMusicScriptTest, OnlyATypeSixRowWithAListNamesItsScript)
{
    EXPECT_EQ(FindBattleMusicScript(2), &script);
    EXPECT_EQ(FindBattleMusicScript(1), nullptr) << "not a script-played row";
    EXPECT_EQ(FindBattleMusicScript(3), nullptr) << "an empty condition list";
    EXPECT_EQ(FindBattleMusicScript(5), nullptr) << "a list outside the table's bytes";
    EXPECT_EQ(FindBattleMusicScript(9), nullptr) << "no row";
    g_scriptSystem->UnregisterScript(3, 77);
    EXPECT_EQ(FindBattleMusicScript(2), nullptr) << "the script is gone";
}

TEST_F(BattleMusicScriptTest, AClipHandsTheValueToItsScriptOrPlaysItAtOnce)
{
    PlayBattleMusicClip(2);
    EXPECT_EQ(script.played, std::vector<int32_t>{2});
    EXPECT_EQ(Bgm().GetLayerMusic(3), 0) << "the script plays it, not the clip";

    PlayBattleMusicClip(1);
    EXPECT_EQ(Bgm().GetLayerRow(8), 11);
    EXPECT_EQ(Bgm().GetLayerMusic(8), 100);

    PlayBattleMusicNow(4);
    EXPECT_EQ(Bgm().GetLayerMusic(0), 0) << "a row without a layer plays nothing";
    PlayBattleMusicNow(9);
    EXPECT_EQ(script.played.size(), 1u);
}

TEST_F(BattleMusicScriptTest, RowWordOneReadsTheSecondWordOfARecord)
{
    DataTable* table = DataTableManager::Get()->FindTable(553);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(RowWordOne(table->FindRow(2)), 3u);
    EXPECT_EQ(RowWordOne(table->FindRow(1)), 8u);
    const DataRow empty;
    EXPECT_EQ(RowWordOne(&empty), 0u);
    EXPECT_EQ(RowWordOne(nullptr), 0u);
}

class FlagHoldingScript final : public SceneScript {};

TEST_F(BattleMusicScriptTest, HoldAndPhaseBitsTakeFlagsTwentyAndNineteenWithTheOwnersKey)
{
    ScriptRequestFlags* flags = ScriptRequestFlags::Get();
    FlagHoldingScript owner;
    ASSERT_TRUE(flags->AddHolder(&owner.requestKey));
    g_scriptSystem->RegisterScript(8, 41, &owner);
    ScriptMusicRequests requests;
    BattleMusicController music;
    music.holdsMusicFlag = true;
    music.usesPhaseFlag = true;
    music.Start(&requests, 8, 41);

    music.Command(BattleMusicController::kHoldAndStart, 1);
    EXPECT_TRUE(flags->IsHeldBy(&owner.requestKey, 20));
    music.Command(BattleMusicController::kHold, 1);
    EXPECT_TRUE(flags->IsHeldBy(&owner.requestKey, 20)) << "a second hold changes nothing";
    music.Command(BattleMusicController::kStart, 1);
    EXPECT_FALSE(flags->IsHeldBy(&owner.requestKey, 20)) << "a command without hold releases it";

    music.SetPhaseBit(true, 3);
    EXPECT_TRUE(flags->IsHeldBy(&owner.requestKey, 19));
    EXPECT_EQ(flags->Data().script19.kind, 8);
    EXPECT_EQ(flags->Data().script19.id, 41);
    music.SetPhaseBit(true, 5);
    music.SetPhaseBit(false, 3);
    EXPECT_TRUE(flags->IsHeldBy(&owner.requestKey, 19)) << "another phase bit is still set";
    music.SetPhaseBit(false, 5);
    EXPECT_FALSE(flags->IsHeldBy(&owner.requestKey, 19));
    EXPECT_FALSE(flags->Data().script19.IsSet());

    music.SetPhaseBit(true, 40);
    EXPECT_FALSE(flags->IsHeldBy(&owner.requestKey, 19)) << "only the first word of phase bits counts";
}

TEST_F(BattleMusicScriptTest, AHoldWithoutItsOwnerScriptTakesNoFlagButStillRestarts)
{
    ScriptMusicRequests requests;
    BattleMusicController music;
    music.holdsMusicFlag = true;
    music.restartOnHold = true;
    music.Start(&requests, 8, 99);  // no such script
    music.Command(BattleMusicController::kHoldAndStart, 1);
    music.Command(BattleMusicController::kHold, 1);
    music.Command(BattleMusicController::kAdvance, 2);
    EXPECT_EQ(music.GetMusicState(), BattleMusicController::kEnding);
    EXPECT_EQ(Bgm().GetLayerMusic(3), 200) << "the restart plays the closing piece";
}

}  // namespace
