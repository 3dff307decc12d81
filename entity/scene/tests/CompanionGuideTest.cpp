#include "entity/scene/CompanionGuide.h"

#include <gtest/gtest.h>

#include "entity/scene/tests/ScriptNodeFixture.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeltaTimer.h"
#include "story/QuestManager.h"

namespace {

using namespace script_node_test;

class CompanionGuideTest : public ScriptNodeFixture {
protected:
    void SetUp() override
    {
        ScriptNodeFixture::SetUp();
        g_gameConditionManager = CreateWorldObject<GameConditionManager>();
        g_partySystem = CreateWorldObject<PartySystem>();
        g_playerController = CreateWorldObject<PlayerController>();
        g_partySystem->SetLeaderId(100);
        guide.Initialize();
    }
    void TearDown() override
    {
        guide.Shutdown();
        DestroyWorldObject(g_playerController);
        DestroyWorldObject(g_partySystem);
        DestroyWorldObject(g_gameConditionManager);
        ScriptNodeFixture::TearDown();
    }
    void Step(double seconds)
    {
        DeltaTimer timer;
        timer.delta = int64_t(seconds * double(kClockUnitsPerSecond));
        guide.Update(timer);
        guide.Evaluate(timer);
    }
    // A party leader (also the controlled character) at x on the ground.
    Entity* MakeLeader(float x)
    {
        Entity* leader = MakeCharacter(900);
        if (leader != nullptr) {
            MoveTo(*leader, x);
            g_partySystem->SetLeaderId(leader->GetId());
            g_playerController->controlledEntityId = leader->GetId();
        }
        return leader;
    }
    static void MoveTo(Entity& entity, float x)
    {
        WorldPosition position;
        position.local = Vector3{x, 0.0f, 0.0f};
        entity.SetWorldPosition(position);
    }
    CompanionGuide guide;
};

TEST_F(CompanionGuideTest, WithTheGuideConditionUnmetTheActionReportsThree)
{
    EXPECT_EQ(guide.GetGuideActionState(), 3);
    g_gameConditionManager->SetConditionMet(CompanionGuide::kGuideCondition, true);
    EXPECT_EQ(guide.GetGuideActionState(), 2) << "no target and no companion: blocked";
    GuideSettings settings;
    settings.modeBits = 2;
    settings.secondTargetLayoutId = 50;
    guide.ConfigureGuide(settings, false, false);
    EXPECT_EQ(guide.GetGuideActionState(), 0);
}

TEST_F(CompanionGuideTest, AnArrivalRadiusOfZeroActsAsThreePointOne)
{
    const Vector3 leader{0.0f, 0.0f, 0.0f};
    const Vector3 target{50.0f, 0.0f, 0.0f};
    EXPECT_TRUE(CompanionGuide::CompanionTooFarOrArrived({3.0f, 0.0f, 0.0f}, leader, target, false, 0.0f));
    EXPECT_FALSE(CompanionGuide::CompanionTooFarOrArrived({3.2f, 0.0f, 0.0f}, leader, target, false, 0.0f));
    EXPECT_TRUE(CompanionGuide::CompanionTooFarOrArrived({3.2f, 0.0f, 0.0f}, leader, target, false, 5.0f));
    EXPECT_FALSE(CompanionGuide::CompanionTooFarOrArrived({3.0f, 0.0f, 0.0f}, leader, target, true, 0.0f))
        << "with an order active and the target away, nearness does not count";
    EXPECT_TRUE(CompanionGuide::CompanionTooFarOrArrived({121.0f, 0.0f, 0.0f}, leader, target, true, 0.0f));
}

TEST_F(CompanionGuideTest, ATargetListedAsAGuideExitIsNeverValid)
{
    g_partySystem->AddMember(0x1000000u | 7u, 101);
    GuideSettings settings;
    settings.modeBits = 1;
    settings.companionRow = 7;
    settings.targetLayoutId = 60;
    guide.ConfigureGuide(settings, false, false);
    EXPECT_TRUE(guide.TargetValid());
    guide.OnGuideExitAdded(60);
    EXPECT_FALSE(guide.TargetValid());
    guide.OnGuideExitRemoved(60);
    EXPECT_TRUE(guide.TargetValid());
}

TEST_F(CompanionGuideTest, GuidePointsAreCountedAndDroppedAtZero)
{
    guide.MarkGuidePoint(9, true);
    guide.MarkGuidePoint(9, true);
    guide.MarkGuidePoint(9, false);
    EXPECT_EQ(guide.GetGuidePointCount(9), 1u);
    guide.MarkGuidePoint(9, false);
    EXPECT_EQ(guide.GetGuidePointCount(9), 0u);
}

TEST_F(CompanionGuideTest, StageNoticesMoveTheMainMachine)
{
    guide.OnStageStart();
    EXPECT_EQ(guide.GetMainState(), CompanionGuide::kReady);
    g_playerController->guideActionLevel = 3;
    guide.OnStageStop();
    EXPECT_EQ(guide.GetMainState(), CompanionGuide::kSuspended);
    guide.OnStageStart();
    EXPECT_EQ(guide.GetMainState(), CompanionGuide::kUnavailable);
    EXPECT_EQ(guide.GetLookState(), 0) << "entering Unavailable stops the sub-machines";
    EXPECT_EQ(guide.GetCompanionState(), 0);
}

}  // namespace

namespace {

using namespace script_node_test;

TEST_F(CompanionGuideTest, GuideExitsArriveThroughTheRegistrysListenerKind)
{
    ASSERT_TRUE(guide.IsListening());
    const uint32_t kind = CompanionGuide::GetListenerKind();
    ASSERT_NE(kind, 0u);
    EXPECT_EQ(g_placedObjectRegistry->CountKindListeners(kind), 1u);
    const PlacedObjectPart* exit = Place(2004, 61, 0);
    PlacedObjectNotice notice;
    notice.part = exit;
    g_placedObjectRegistry->NotifyKindListeners(kind, 0, notice);
    g_placedObjectRegistry->NotifyKindListeners(kind + 1, 0, notice);  // another kind: not heard
    PlacedObjectNotice withoutPart;
    g_placedObjectRegistry->NotifyKindListeners(kind, 2, withoutPart);
    EXPECT_EQ(guide.GetExits(), (std::list<uint32_t>{61, GuideSettings::kInvalidId}));
    g_placedObjectRegistry->NotifyKindListeners(kind, 1, notice);
    EXPECT_EQ(guide.GetExits(), (std::list<uint32_t>{GuideSettings::kInvalidId}));
    guide.Shutdown();
    EXPECT_EQ(g_placedObjectRegistry->CountKindListeners(kind), 0u);
    guide.Initialize();
}

TEST(PlacedObjectListenerKindTest, KindsRunOutAtTwoHundredFiftyFiveAndListsAtThirtyTwo)
{
    PlacedObjectRegistry registry;
    class Listener final : public PlacedObjectEventListener {
    public:
        void OnPlacedObjectNotice(uint32_t, const PlacedObjectNotice&) override {}
    } listener;
    uint32_t last = 0;
    for (uint32_t i = 0; i < PlacedObjectRegistry::kMaxListenerKind; ++i) {
        last = registry.TakeListenerKind();
    }
    EXPECT_EQ(last, 255u);
    EXPECT_EQ(registry.TakeListenerKind(), 0u);
    for (uint32_t i = 0; i < PlacedObjectRegistry::kMaxListenersPerKind; ++i) {
        EXPECT_TRUE(registry.AddKindListener(7, &listener));
    }
    EXPECT_FALSE(registry.AddKindListener(7, &listener)) << "a 33rd listener is not registered";
    EXPECT_FALSE(registry.AddKindListener(256, &listener));
    EXPECT_FALSE(registry.AddKindListener(0, &listener));
    registry.RemoveKindListener(7, &listener);
    EXPECT_EQ(registry.CountKindListeners(7), 0u);
}

}  // namespace

TEST_F(CompanionGuideTest, TheLookLastsAtMostOneSecondAndLessNearTheTarget)
{
    Entity* leader = MakeLeader(0.0f);
    ASSERT_NE(leader, nullptr);
    Place(2004, 50, 0, 20.0f, 0.0f);
    guide.OnStageStart();
    ASSERT_EQ(guide.GetMainState(), CompanionGuide::kReady);
    GuideSettings settings;
    settings.modeBits = 2;
    settings.secondTargetLayoutId = 50;
    guide.ConfigureGuide(settings, true, false);
    Step(0.1);
    ASSERT_EQ(guide.GetLookState(), 2);
    EXPECT_TRUE(guide.IsLookOn());
    EXPECT_TRUE(guide.guided) << "the player is guided while the camera looks";
    Step(0.5);
    EXPECT_EQ(guide.GetLookState(), 2) << "evaluating every frame does not cut the look short";
    Step(0.5);
    EXPECT_EQ(guide.GetLookState(), 1) << "one second at most";
    EXPECT_FALSE(guide.guided);

    guide.ConfigureGuide(settings, true, false);
    Step(0.1);
    ASSERT_EQ(guide.GetLookState(), 2);
    MoveTo(*leader, 18.0f);
    Step(0.1);
    EXPECT_EQ(guide.GetLookState(), 1) << "within 3 units of the target the look ends";

    MoveTo(*leader, 0.0f);
    guide.ConfigureGuide(settings, true, true);
    Step(0.1);
    EXPECT_EQ(guide.GetLookState(), 1) << "a start without the look leaves the camera alone";
}

TEST_F(CompanionGuideTest, ALookWithoutATargetIsOffAtOnce)
{
    MakeLeader(0.0f);
    guide.OnStageStart();
    GuideSettings settings;
    settings.modeBits = 2;
    settings.secondTargetLayoutId = 51;  // not placed
    guide.ConfigureGuide(settings, true, false);
    Step(0.1);
    EXPECT_FALSE(guide.IsLookOn());
    EXPECT_FALSE(guide.IsHighlightOn());
    EXPECT_FALSE(guide.guided);
}

TEST_F(CompanionGuideTest, WhileTheHoldLockoutRunsAHoldOfTheGuideActionIsCancelledEveryFrame)
{
    guide.OnStageStart();
    ASSERT_EQ(guide.GetLookState(), 1) << "watching: the lockout is set";
    for (int frame = 0; frame < 4; ++frame) {
        g_playerController->heldFieldAction = 3;
        g_playerController->holdStage = 2;
        Step(1.0);
        EXPECT_EQ(g_playerController->heldFieldAction, 0) << "frame " << frame;
    }
    g_playerController->heldFieldAction = 3;
    g_playerController->holdStage = 2;
    Step(1.5);
    EXPECT_EQ(g_playerController->heldFieldAction, 3) << "after five seconds the hold stays";

    guide.OnStageStop();
    guide.OnStageStart();
    g_playerController->heldFieldAction = 3;
    g_playerController->holdStage = 1;
    Step(0.1);
    EXPECT_EQ(g_playerController->heldFieldAction, 3) << "below stage 2 the lockout is dropped";
    g_playerController->holdStage = 2;
    Step(0.1);
    EXPECT_EQ(g_playerController->heldFieldAction, 3);
}

TEST_F(CompanionGuideTest, ConfiguringTheSameTargetWhileGuidingKeepsTheCompanion)
{
    g_partySystem->AddMember(0x1000000u | 7u, 101);
    guide.OnStageStart();
    GuideSettings settings;
    settings.modeBits = 1;
    settings.companionRow = 7;
    settings.targetLayoutId = 60;
    guide.ConfigureGuide(settings, true, false);
    Step(0.1);
    ASSERT_EQ(guide.GetCompanionState(), 2);
    guide.ConfigureGuide(settings, false, false);
    EXPECT_EQ(guide.GetCompanionState(), 2);
    Step(0.1);
    EXPECT_EQ(guide.GetCompanionState(), 2);
    settings.targetLayoutId = 61;
    guide.ConfigureGuide(settings, false, false);
    EXPECT_EQ(guide.GetCompanionState(), 1) << "a new target restarts the companion";
}

TEST_F(CompanionGuideTest, AHintSendsTheCompanionAfterTheIntervalWhileTheLeaderIsFar)
{
    g_partySystem->AddMember(0x1000000u | 7u, 101);
    Entity* leader = MakeLeader(0.0f);
    ASSERT_NE(leader, nullptr);
    Place(2004, 60, 0, 20.0f, 0.0f);
    guide.OnMapPrepared(true);
    guide.OnStageStart();
    GuideSettings settings;
    settings.modeBits = 1;
    settings.companionRow = 7;
    settings.targetLayoutId = 60;
    guide.ConfigureGuide(settings, false, false);
    ASSERT_EQ(guide.GetCompanionState(), 1);
    Step(2.1);
    EXPECT_EQ(guide.GetHintState(), 2) << "the delay ran out";
    Step(299.0);
    EXPECT_FALSE(guide.IsHintRequested());
    Step(1.0);
    EXPECT_TRUE(guide.IsHintRequested());
    Step(0.1);
    EXPECT_EQ(guide.GetCompanionState(), 2) << "the hint made the companion guide";
    EXPECT_FALSE(guide.IsHintRequested());

    guide.ConfigureGuide(settings, false, false);
    MoveTo(*leader, 19.0f);
    Step(2.1);
    Step(300.0);
    EXPECT_FALSE(guide.IsHintRequested()) << "within 4 units no hint fires";
    EXPECT_EQ(guide.GetHintState(), 1) << "the hint timers start again";
}

TEST_F(CompanionGuideTest, TheNearestObjectiveIsTheNearestToThePlayerAndTheEarlierOnTies)
{
    MakeLeader(0.0f);
    Place(2004, 71, 0, 10.0f, 0.0f);
    Place(2004, 72, 0, -5.0f, 0.0f);
    Place(2004, 73, 0, 5.0f, 0.0f);
    g_questManager->objectives = {74, 71, 72, 73};  // 74 is not placed
    EXPECT_EQ(guide.FindNearestObjective(), 72u);
    Entity* spawned = MakeCharacter(71);
    ASSERT_NE(spawned, nullptr);
    MoveTo(*spawned, 1.0f);
    EXPECT_EQ(guide.FindNearestObjective(), 71u) << "a spawned objective counts where its entity stands";
    g_questManager->objectives.clear();
    EXPECT_EQ(guide.FindNearestObjective(), 0u);
}
