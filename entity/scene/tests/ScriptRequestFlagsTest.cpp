#include "entity/scene/ScriptRequestFlags.h"

#include <gtest/gtest.h>

#include <new>

#include "entity/scene/EventHold.h"
#include "entity/scene/ScriptRequestParticipation.h"
#include "entity/scene/ScriptServices.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/PlayerController.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Result.h"
#include "platform/memory/AllocatorRef.h"
#include "save/GameData.h"
#include "sound/SoundDirector.h"
#include "story/BattleResultManager.h"
#include "story/EventDirector.h"
#include "story/SceneScript.h"
#include "ui/UiFlowManager.h"
#include "world/PlacedObjectRegistry.h"
#include "world/WorldSectorGrid.h"

namespace {

// Plain heap blocks; refuses every allocation after `budget` of them.
class CountingAllocator final : public AllocatorRef {
public:
    void* Allocate(uint64_t size, uint64_t, void**) override
    {
        if (budget == 0) {
            return nullptr;
        }
        --budget;
        ++live;
        return ::operator new(size);
    }
    void* AllocateDefault(uint64_t size, void** info) override { return Allocate(size, 8, info); }
    void Free(void* pointer, uint64_t) override
    {
        --live;
        ::operator delete(pointer);
    }
    int budget = 1000;
    int live = 0;
};

class DisplacedScript final : public SceneScript {
public:
    void OnDisplacedAsTransitionSource() override { ++displaced; }
    int displaced = 0;
};

class ScriptRequestFlagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        ASSERT_TRUE(InstallScriptServices(*g_scriptSystem, &allocator));
        flags = ScriptRequestFlags::Get();
        ASSERT_NE(flags, nullptr);
        g_featureRestrictions = CreateWorldObject<FeatureRestrictions>();
        g_uiFlowManager = CreateWorldObject<UiFlowManager>();
        g_gameData = CreateWorldObject<GameData>();
        g_playerController = CreateWorldObject<PlayerController>();
        g_soundDirector = CreateWorldObject<SoundDirector>();
        g_battleResultManager = CreateWorldObject<BattleResultManager>();
        ASSERT_TRUE(SetRequestParticipation(&a, true));
        ASSERT_TRUE(SetRequestParticipation(&b, true));
    }
    void TearDown() override
    {
        DestroyWorldObject(g_scriptSystem);
        EXPECT_EQ(allocator.live, 0);
        DestroyWorldObject(g_featureRestrictions);
        DestroyWorldObject(g_uiFlowManager);
        DestroyWorldObject(g_gameData);
        DestroyWorldObject(g_playerController);
        DestroyWorldObject(g_soundDirector);
        DestroyWorldObject(g_battleResultManager);
    }

    CountingAllocator allocator;
    ScriptRequestFlags* flags = nullptr;
    RequestHolder* a = nullptr;
    RequestHolder* b = nullptr;
};

TEST_F(ScriptRequestFlagsTest, ASharedFlagTakesEffectOnTheFirstGrantAndEndsOnTheLastRelease)
{
    struct Case {
        uint32_t flag;
        const char* what;
        bool (*effect)(const ScriptRequestFlags&);
    };
    const Case cases[] = {
        {6, "flag byte", [](const ScriptRequestFlags& f) { return f.Data().flagBytes[6] != 0; }},
        {8, "feature restriction 19", [](const ScriptRequestFlags&) { return g_featureRestrictions->IsRestrictionSet(19); }},
        {9, "ui flow bit 0x10", [](const ScriptRequestFlags&) { return (g_uiFlowManager->GetStateWord() & 0x10) != 0; }},
        {10, "game data counter", [](const ScriptRequestFlags&) { return g_gameData->ScriptHoldCounter().load() == 1; }},
        {11, "event runner counter",
         [](const ScriptRequestFlags&) { return g_playerController->eventRunnerHoldCount.load() == 1; }},
        {27, "flag byte", [](const ScriptRequestFlags& f) { return f.Data().flagBytes[27] != 0; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flags->GetAdmission(c.flag), ScriptRequestFlags::kShared) << c.flag;
        EXPECT_FALSE(c.effect(*flags)) << c.what;
        EXPECT_TRUE(flags->Request(&a, c.flag)) << c.what;
        EXPECT_TRUE(c.effect(*flags)) << c.what;
        EXPECT_TRUE(flags->Request(&b, c.flag)) << c.what;
        EXPECT_EQ(flags->CountHolders(c.flag), 2u);
        EXPECT_TRUE(c.effect(*flags)) << c.what << ": a second grant takes no second hold";
        flags->Release(&a, c.flag);
        EXPECT_TRUE(c.effect(*flags)) << c.what << ": the first release does nothing";
        flags->Release(&b, c.flag);
        EXPECT_FALSE(c.effect(*flags)) << c.what << ": the last release ends it";
    }
    EXPECT_EQ(g_gameData->ScriptHoldCounter().load(), 0);
    EXPECT_EQ(g_playerController->eventRunnerHoldCount.load(), 0);
}

TEST_F(ScriptRequestFlagsTest, AnExclusiveFlagHasOneHolderAtATime)
{
    for (uint32_t flag : {0u, 7u, 13u, 29u}) {
        EXPECT_TRUE(flags->Request(&a, flag));
        EXPECT_FALSE(flags->Request(&b, flag)) << flag;
        EXPECT_FALSE(flags->IsHeldBy(&b, flag));
        flags->Release(&b, flag);  // not its own: nothing happens
        EXPECT_TRUE(flags->IsHeldBy(&a, flag));
        flags->Release(&a, flag);
        EXPECT_TRUE(flags->Request(&b, flag)) << flag;
        flags->Release(&b, flag);
    }
}

TEST_F(ScriptRequestFlagsTest, RefusedRequestsChangeNothing)
{
    EXPECT_TRUE(flags->Request(&a, 8));
    EXPECT_FALSE(flags->Request(&a, 8)) << "a repeated request";
    EXPECT_EQ(flags->CountHolders(8), 1u);

    RequestHolder* stranger = reinterpret_cast<RequestHolder*>(&allocator);
    RequestHolder* none = nullptr;
    EXPECT_FALSE(flags->Request(&stranger, 6)) << "a holder that was never added";
    EXPECT_FALSE(flags->Request(&none, 6)) << "a null holder";
    EXPECT_FALSE(flags->Request(nullptr, 6));
    EXPECT_FALSE(flags->Request(&a, ScriptRequestFlags::kFlagCount)) << "a flag past the last";

    flags->SetAdmission(6, 2);
    EXPECT_FALSE(flags->Request(&a, 6)) << "an admission code other than 0 or 1";
    EXPECT_EQ(flags->Data().flagBytes[6], 0);
}

TEST_F(ScriptRequestFlagsTest, DataSettersWriteOnlyForTheHolder)
{
    ScriptTargetRequest target;
    target.targets[1] = EntityReference{42, EntityReference::kKindLayoutId, 0};
    target.use = 1;
    target.enable = 0;
    target.parameter = 7;
    flags->SetTarget(&a, target);
    EXPECT_EQ(flags->Data().target.targets[1].id, 0);
    EXPECT_EQ(flags->Data().target.enable, 1) << "flag 0's enable byte starts at 1";

    ResultScreenRequest result{3, 1, 2, 0};
    flags->SetResultRequest(&a, result);
    EXPECT_EQ(g_battleResultManager->GetRunningKind(), 0);

    ASSERT_TRUE(flags->Request(&a, 0));
    flags->SetTarget(&b, target);
    EXPECT_EQ(flags->Data().target.parameter, 0u);
    flags->SetTarget(&a, target);
    EXPECT_EQ(flags->Data().target.targets[1].id, 42);
    EXPECT_EQ(flags->Data().target.parameter, 7u);
    flags->Release(&a, 0);
    EXPECT_EQ(flags->Data().target.targets[1].id, 0);
    EXPECT_EQ(flags->Data().target.use, 0);
    EXPECT_EQ(flags->Data().target.enable, 1);

    ASSERT_TRUE(flags->Request(&a, 2));
    flags->SetResultRequest(&a, result);
    EXPECT_EQ(g_battleResultManager->GetRunningKind(), 3);
    EXPECT_EQ(g_battleResultManager->GetOption(), 2);
    flags->SetResultRequest(&a, ResultScreenRequest{5, 0, 0, 0});
    EXPECT_EQ(g_battleResultManager->GetRunningKind(), 0) << "off only ends the running sequence";
}

TEST_F(ScriptRequestFlagsTest, MusicHoldOfFlag20EndsOnTheSecondStepAfterTheLastRelease)
{
    g_soundDirector->SetBgmReady(true);
    BgmPlayer& bgm = g_soundDirector->GetBgmPlayer();
    bgm.ResumeLayer(2, 0.0f);
    bgm.ResumeLayer(7, 0.0f);
    ASSERT_EQ(bgm.GetPlayingLayer(), 7);

    ASSERT_TRUE(flags->Request(&a, 20));
    ASSERT_TRUE(flags->Request(&b, 20));
    EXPECT_TRUE(g_soundDirector->IsLayer7Held());
    EXPECT_EQ(bgm.GetPlayingLayer(), 2) << "another layer plays while 7 is held";
    flags->Release(&a, 20);
    EXPECT_EQ(flags->GetMusicReleaseCountdown(), 0u);
    flags->Release(&b, 20);
    EXPECT_EQ(flags->GetMusicReleaseCountdown(), 2u);

    DeltaTimer timer;
    g_scriptSystem->GetSubManager(ScriptSystem::kRequestFlagsSlot)->FrameUpdate(timer);
    EXPECT_TRUE(g_soundDirector->IsLayer7Held()) << "not on the first step";
    EXPECT_EQ(bgm.GetPlayingLayer(), 2);
    g_scriptSystem->GetSubManager(ScriptSystem::kRequestFlagsSlot)->FrameUpdate(timer);
    EXPECT_FALSE(g_soundDirector->IsLayer7Held());
    EXPECT_EQ(bgm.GetPlayingLayer(), 7);

    // EndMusicHoldNow (also the map-left notice) ends a pending hold at once.
    ASSERT_TRUE(flags->Request(&a, 20));
    flags->Release(&a, 20);
    g_scriptSystem->NotifyMapLeft(false);
    EXPECT_FALSE(g_soundDirector->IsLayer7Held());
    EXPECT_EQ(flags->GetMusicReleaseCountdown(), 0u);
    EXPECT_EQ(bgm.GetPlayingLayer(), 7);
    flags->EndMusicHoldNow();  // nothing pending: no change
    EXPECT_FALSE(g_soundDirector->IsLayer7Held());
}

TEST_F(ScriptRequestFlagsTest, AMusicPlayerThatIsNotReadyIsLeftAlone)
{
    BgmPlayer& bgm = g_soundDirector->GetBgmPlayer();
    bgm.ResumeLayer(7, 0.0f);
    const uint32_t switches = bgm.GetSwitchCount();
    ASSERT_TRUE(flags->Request(&a, 20));
    EXPECT_TRUE(g_soundDirector->IsLayer7Held());
    EXPECT_EQ(bgm.GetRequestWord(7), BgmPlayer::kRequestBit);
    flags->Release(&a, 20);
    flags->EndMusicHoldNow();
    EXPECT_FALSE(g_soundDirector->IsLayer7Held());
    EXPECT_EQ(bgm.GetSwitchCount(), switches);
}

TEST_F(ScriptRequestFlagsTest, TransitionSourceRanks)
{
    struct Case {
        ScriptPair stored;
        ScriptPair candidate;
        bool accepted;
    };
    const Case cases[] = {
        {{0, 0}, {5, 3}, true},   // nothing stored: any candidate
        {{7, 1}, {5, 3}, false},  // kind 5 cannot replace kind 7
        {{2, 1}, {5, 3}, false},  // nor another kind
        {{5, 1}, {5, 3}, true},
        {{5, 1}, {7, 3}, true},
        {{7, 1}, {2, 3}, true},
        {{2, 1}, {7, 3}, false},
        {{2, 1}, {0, 3}, false},  // an empty candidate ranks lowest
    };
    for (const Case& c : cases) {
        DisplacedScript stored;
        g_scriptSystem->RegisterScript(c.stored.kind, c.stored.id, &stored);
        flags->Data().transitionSource = c.stored;
        EXPECT_EQ(flags->MayReplaceTransitionSource(c.candidate), c.accepted)
            << c.stored.kind << " by " << c.candidate.kind;
        EXPECT_EQ(stored.displaced, c.accepted && c.stored.IsSet() ? 1 : 0);
        g_scriptSystem->UnregisterScript(c.stored.kind, c.stored.id);
    }
}

TEST_F(ScriptRequestFlagsTest, StreamingFocusListKeepsTheMostRecentFirstAndFollowsThePlacedObject)
{
    g_placedObjectRegistry = CreateWorldObject<PlacedObjectRegistry>();
    g_worldSectorGrid = CreateWorldObject<WorldSectorGrid>();
    PlacedObjectPart part;
    part.position.local = Vector3{1.0f, 2.0f, 3.0f};
    g_placedObjectRegistry->SetMainPart(500, part);

    flags->AddStreamingFocus(&a, {1, 1, 500, 0});
    EXPECT_EQ(flags->Data().streamingFocus.count, 0u) << "not without flag 28";
    ASSERT_TRUE(flags->Request(&a, 28));
    ASSERT_TRUE(flags->Request(&b, 28));
    flags->AddStreamingFocus(&a, {1, 1, 999, 0});
    EXPECT_EQ(g_worldSectorGrid->GetFocusOverride(), nullptr) << "no such object";
    flags->AddStreamingFocus(&b, {2, 9, 500, 0});
    const StreamingFocusList& list = flags->Data().streamingFocus;
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.entries[0].scriptId, 9);
    ASSERT_NE(g_worldSectorGrid->GetFocusOverride(), nullptr);
    EXPECT_EQ(g_worldSectorGrid->GetFocusOverride()->local.z, 3.0f);

    flags->AddStreamingFocus(&a, {1, 1, 501, 0});  // same script: only its layout id changes
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.entries[1].layoutId, 501u);
    for (int32_t id = 10; id < 20; ++id) {
        flags->AddStreamingFocus(&a, {3, id, 0, 0});
    }
    EXPECT_EQ(list.count, StreamingFocusList::kCapacity) << "a ninth distinct entry is refused";

    flags->RemoveStreamingFocus(&b, {2, 9, 0, 0});
    EXPECT_EQ(list.count, StreamingFocusList::kCapacity - 1);
    EXPECT_EQ(g_worldSectorGrid->GetFocusOverride(), nullptr) << "no entry names an object now";
    DestroyWorldObject(g_placedObjectRegistry);
    DestroyWorldObject(g_worldSectorGrid);
}

TEST_F(ScriptRequestFlagsTest, TransitionBlockOfFlag29OutlivesTheReleaseWhileItsFlagWordAsks)
{
    ASSERT_TRUE(flags->Request(&a, 29));
    flags->Data().transition29.value32 = 5;
    flags->Data().transition29.flagWord = 0x0100;
    flags->Release(&a, 29);
    EXPECT_EQ(flags->Data().transition29.value32, 0u) << "low byte 0: cleared";

    ASSERT_TRUE(flags->Request(&a, 29));
    flags->Data().transition29.value32 = 6;
    flags->Data().transition29.flagWord = 0x0001;
    flags->Release(&a, 29);
    EXPECT_EQ(flags->Data().transition29.value32, 6u);
    ASSERT_TRUE(flags->Request(&b, 29));
    EXPECT_EQ(flags->Data().transition29.value32, 0u) << "a grant clears the block";
}

TEST_F(ScriptRequestFlagsTest, EventHoldFollowsFlag22)
{
    EventHold* hold = EventHold::Get();
    ASSERT_NE(hold, nullptr);
    g_eventDirector = CreateWorldObject<EventDirector>();
    g_eventDirector->SetCurrentEvent(true, 12);
    ASSERT_TRUE(flags->Request(&a, 22));
    EXPECT_EQ(hold->GetState(), EventHold::kHolding);
    g_eventDirector->SetCurrentEvent(false, 0);
    hold->Step(0.5f);
    EXPECT_EQ(hold->GetState(), EventHold::kReleasing);
    EXPECT_TRUE(hold->IsHolding());
    hold->Step(1.6f);
    EXPECT_EQ(hold->GetState(), EventHold::kIdle) << "two seconds after the event ended";
    EXPECT_FALSE(hold->IsHolding());
    flags->Release(&a, 22);
    EXPECT_EQ(hold->GetState(), EventHold::kOff);
    DestroyWorldObject(g_eventDirector);
}

TEST_F(ScriptRequestFlagsTest, AScriptThatLeavesGivesUpItsFlagsWithTheirEffects)
{
    ASSERT_TRUE(flags->Request(&a, 8));
    ASSERT_TRUE(flags->Request(&a, 10));
    ASSERT_TRUE(flags->Request(&a, 13));
    ASSERT_TRUE(flags->Request(&b, 10));
    flags->Data().lockOnRow13 = 77;
    EXPECT_TRUE(SetRequestParticipation(&a, false));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(flags->GetHolderCount(), 1u);
    EXPECT_FALSE(g_featureRestrictions->IsRestrictionSet(19)) << "the lock does not outlive the script";
    EXPECT_EQ(flags->Data().lockOnRow13, 0u);
    EXPECT_EQ(g_gameData->ScriptHoldCounter().load(), 1) << "b still holds flag 10";
    EXPECT_TRUE(flags->Request(&b, 13)) << "the exclusive flag is free again";
    EXPECT_TRUE(SetRequestParticipation(&a, false)) << "leaving twice is harmless";
}

TEST_F(ScriptRequestFlagsTest, AHolderThatCannotBeAllocatedIsReported)
{
    ASSERT_EQ(InitializeResultLog(), 0);
    RequestHolder* c = nullptr;
    allocator.budget = 1;  // the holder record, not its node
    EXPECT_FALSE(SetRequestParticipation(&c, true));
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(flags->GetHolderCount(), 2u);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96020000));
    DestroyResultLog();
    allocator.budget = 1000;
    EXPECT_TRUE(SetRequestParticipation(&c, true));
    EXPECT_TRUE(SetRequestParticipation(&c, true)) << "taking part twice keeps the first holder";
    EXPECT_EQ(flags->GetHolderCount(), 3u);
}

}  // namespace
