#include "entity/scene/ScriptMusicRequests.h"

#include <gtest/gtest.h>

#include "entity/scene/SceneResultController.h"
#include "entity/scene/ScriptServices.h"
#include "game/world/WorldObject.h"
#include "sound/SoundDirector.h"
#include "story/BattleResultManager.h"

namespace {

class TestRequester final : public MusicRequester {
public:
    explicit TestRequester(uint32_t priority, int32_t state = 1) : priority(priority), state(state) {}
    uint32_t GetMusicPriority() const override { return priority; }
    int32_t GetMusicState() const override { return state; }
    void OnBecameFirst() override { ++becameFirst; }
    uint32_t priority;
    int32_t state;
    int becameFirst = 0;
};

class ScriptMusicRequestsTest : public ::testing::Test {
protected:
    void SetUp() override { g_soundDirector = CreateWorldObject<SoundDirector>(); }
    void TearDown() override { DestroyWorldObject(g_soundDirector); }
    BgmPlayer& Bgm() { return g_soundDirector->GetBgmPlayer(); }
    ScriptMusicRequests requests;
};

TEST_F(ScriptMusicRequestsTest, EqualPriorityKeepsTheFirstQueuedUntilItWithdraws)
{
    TestRequester first(0);
    TestRequester second(0);
    EXPECT_TRUE(requests.RequestRow(&first, 8, 11));
    EXPECT_EQ(Bgm().GetLayerRow(8), 11);
    EXPECT_FALSE(requests.RequestRow(&second, 8, 12)) << "queued behind the first";
    EXPECT_EQ(Bgm().GetLayerRow(8), 11) << "only the first reaches the player";
    EXPECT_EQ(requests.GetQueued(8, 1), &second);

    EXPECT_FALSE(requests.WithdrawQuietly(&first, 8));
    EXPECT_EQ(second.becameFirst, 1);
    EXPECT_TRUE(requests.RequestRow(&second, 8, 12));
    EXPECT_EQ(Bgm().GetLayerRow(8), 12);
    EXPECT_TRUE(requests.WithdrawAndRelease(&second, 8, false)) << "the queue is empty";
    EXPECT_EQ(Bgm().GetRequestWord(8) & BgmPlayer::kRequestBit, 0u);
}

TEST_F(ScriptMusicRequestsTest, HigherPriorityGoesFirstAndAFullQueueRefuses)
{
    TestRequester low(0);
    TestRequester mid(0);
    TestRequester other(0);
    TestRequester ending(1, 2);
    TestRequester fifth(5);
    EXPECT_TRUE(requests.RequestMusic(&low, 7, 100));
    EXPECT_FALSE(requests.RequestMusic(&mid, 7, 101));
    EXPECT_TRUE(requests.RequestMusic(&ending, 7, 102)) << "a higher priority goes before";
    EXPECT_EQ(Bgm().GetLayerMusic(7), 102);
    EXPECT_FALSE(requests.RequestMusic(&other, 7, 103));
    const TestRequester* expected[] = {&ending, &low, &mid, &other};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests.GetQueued(7, i), expected[i]) << i;
    }
    EXPECT_FALSE(requests.RequestMusic(&fifth, 7, 104)) << "a full queue refuses a fifth requester";
    EXPECT_EQ(Bgm().GetLayerMusic(7), 102);

    // A queued requester whose priority drops moves back behind higher ones.
    ending.priority = 0;
    EXPECT_TRUE(requests.Resume(&ending, 7)) << "equal priorities: it stays where it is";
    mid.priority = 3;
    EXPECT_TRUE(requests.Resume(&mid, 7));
    EXPECT_EQ(requests.GetQueued(7, 0), &mid);
}

TEST_F(ScriptMusicRequestsTest, LayersOutsideTheQueuesPassStraightToThePlayer)
{
    TestRequester a(0);
    TestRequester b(0);
    EXPECT_TRUE(requests.RequestRow(&a, 3, 21));
    EXPECT_TRUE(requests.RequestRow(&b, 3, 22));
    EXPECT_EQ(Bgm().GetLayerRow(3), 22);
    EXPECT_EQ(requests.GetQueued(3, 0), nullptr);
    EXPECT_TRUE(requests.Withdraw(&a, 3));
    EXPECT_EQ(Bgm().GetRequestWord(3) & BgmPlayer::kRequestBit, 0u);
}

TEST_F(ScriptMusicRequestsTest, WithdrawingTheFirstReselectsUnlessTheNextIsEnding)
{
    TestRequester first(2);
    TestRequester ending(1, 2);
    ASSERT_TRUE(requests.RequestRow(&first, 0, 5));
    ASSERT_FALSE(requests.RequestRow(&ending, 0, 6));
    EXPECT_FALSE(requests.Withdraw(&first, 0));
    EXPECT_EQ(ending.becameFirst, 1);
    EXPECT_NE(Bgm().GetRequestWord(0) & BgmPlayer::kRequestBit, 0u) << "an ending requester keeps the layer";
}

// Two scripts, each with a request holder, entering the result state together.
class SceneResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scriptSystem = CreateWorldObject<ScriptSystem>();
        ASSERT_TRUE(InstallScriptServices(*g_scriptSystem, &allocator));
        g_battleResultManager = CreateWorldObject<BattleResultManager>();
        flags = ScriptRequestFlags::Get();
        ASSERT_TRUE(flags->AddHolder(&holderA));
        ASSERT_TRUE(flags->AddHolder(&holderB));
    }
    void TearDown() override
    {
        DestroyWorldObject(g_battleResultManager);
        DestroyWorldObject(g_scriptSystem);
    }
    world_object_detail::DefaultAllocatorRef allocator;
    ScriptRequestFlags* flags = nullptr;
    RequestHolder* holderA = nullptr;
    RequestHolder* holderB = nullptr;
};

TEST_F(SceneResultTest, TwoScriptsEnteringTheResultTogetherAreServedInTurn)
{
    SceneResultDescription description;
    description.resultKind = 4;
    SceneResultController a;
    SceneResultController b;
    a.Start(&holderA, description);
    description.resultKind = 6;
    b.Start(&holderB, description);
    a.ChangeState(SceneResultController::kResult);
    b.ChangeState(SceneResultController::kResult);
    EXPECT_TRUE(flags->IsHeldBy(&holderA, 2));
    EXPECT_EQ(g_battleResultManager->GetRunningKind(), 4);
    EXPECT_NE(b.GetStatus() & SceneResultController::kResultPending, 0u);
    EXPECT_TRUE(b.IsResultBusy());
    b.Update();
    EXPECT_FALSE(flags->IsHeldBy(&holderB, 2)) << "still refused while the first holds it";

    a.ChangeState(SceneResultController::kIdleAgain);
    EXPECT_FALSE(flags->IsHeldBy(&holderA, 2));
    b.Update();
    EXPECT_TRUE(flags->IsHeldBy(&holderB, 2));
    EXPECT_EQ(g_battleResultManager->GetRunningKind(), 6);
    EXPECT_EQ(b.GetStatus() & SceneResultController::kResultPending, 0u);
    EXPECT_TRUE(b.IsResultBusy());
}

TEST_F(SceneResultTest, LeavingTheResultStateWhileRefusedDropsTheRetry)
{
    SceneResultDescription description;
    description.resultKind = 4;
    SceneResultController a;
    SceneResultController b;
    a.Start(&holderA, description);
    b.Start(&holderB, description);
    a.ChangeState(SceneResultController::kResult);
    b.ChangeState(SceneResultController::kResult);
    ASSERT_TRUE(b.IsResultBusy());
    b.ChangeState(SceneResultController::kIdle);
    EXPECT_FALSE(b.IsResultBusy()) << "no result is coming for a script that left its result state";
    a.ChangeState(SceneResultController::kIdle);
    b.Update();
    EXPECT_FALSE(flags->IsHeldBy(&holderB, 2));
}

TEST_F(SceneResultTest, OnlyTheWaitingStateHearsTheResumeEvent)
{
    SceneResultDescription description;
    description.waitForEvent = 1;
    SceneResultController controller;
    controller.Start(&holderA, description);
    controller.OnGameEvent(SceneResultController::kResumeEvent);
    EXPECT_EQ(controller.GetStatus() & SceneResultController::kWaitingForEvent, 0u);
    controller.ChangeState(SceneResultController::kResult);
    EXPECT_NE(controller.GetStatus() & SceneResultController::kWaitingForEvent, 0u);
    controller.OnGameEvent(10001);
    EXPECT_NE(controller.GetStatus() & SceneResultController::kWaitingForEvent, 0u);
    controller.OnGameEvent(SceneResultController::kResumeEvent);
    EXPECT_EQ(controller.GetStatus() & SceneResultController::kWaitingForEvent, 0u);
    EXPECT_TRUE(flags->IsHeldBy(&holderA, 15)) << "the scene option is kept while showing the result";
    controller.ChangeState(SceneResultController::kIdle);
    EXPECT_FALSE(flags->IsHeldBy(&holderA, 15));
}

}  // namespace
