#include "entity/scene/CompanionGuide.h"

#include <gtest/gtest.h>

#include "entity/scene/tests/ScriptNodeFixture.h"
#include "gameplay/FeatureRestrictions.h"
#include "gameplay/GameConditionManager.h"
#include "gameplay/PartySystem.h"
#include "gameplay/PlayerController.h"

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
