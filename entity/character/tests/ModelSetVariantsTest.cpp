#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entity/character/ModelSetComponentManager.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/tests/EntityTestFixture.h"
#include "platform/core/DeltaTimer.h"
#include "story/EventBus.h"
#include "story/TimelineFactories.h"
#include "story/TimelineInstance.h"
#include "story/TimelineTypeContext.h"
#include "tools/content/TableWriter.h"

namespace {

using entity_test::EntityFixture;

constexpr int32_t kSet = 70;

class EffectClips final : public TimelineClipFactory {};

// A timeline record of `frames` frames with one clip over its whole length.
std::vector<uint8_t> TimelineRecord(int32_t frames)
{
    std::vector<uint8_t> bytes(TimelineInstance::kRecordSize + TimelineInstance::kClipRecordSize, 0);
    const auto put = [&bytes](size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    put(4, int32_t(TimelineInstance::kRecordSize));
    put(8, 1);
    put(28, frames);
    put(TimelineInstance::kRecordSize + 8, 2001);
    put(TimelineInstance::kRecordSize + 16, frames);
    return bytes;
}

// A fake built tree that records what the component asks of it.
class RecordingTree final : public ModelSetNodeTree {
public:
    void RefreshEffectNodes() override { ++refreshes; }
    void ClearUpdateBits() override { ++cleared; }
    bool PollNodes() override { return busy; }
    void SetModelNodesSuspended(bool suspended) override { calls.push_back(suspended ? "suspend" : "resume"); }
    void ResetTimelineNodes() override { ++resets; }
    bool HasAnimatedSkeleton() const override { return false; }

    int refreshes = 0;
    int cleared = 0;
    int resets = 0;
    bool busy = false;
    std::vector<std::string> calls;
};

class RecordingListener final : public ModelSetVariantListener {
public:
    void OnVariantChangeStarted(int32_t set, int32_t group, int32_t from, int32_t to) override
    {
        log.push_back("start " + std::to_string(set) + ":" + std::to_string(group) + " " + std::to_string(from) + ">" +
                      std::to_string(to));
    }
    void OnVariantReached(int32_t, int32_t group, int32_t variant) override
    {
        log.push_back("reach " + std::to_string(group) + " " + std::to_string(variant));
    }
    std::vector<std::string> log;
};

struct VariantRow {
    int32_t variant;
    int32_t ownTimeline;
    int32_t group;
    bool followUp;
};
struct Transition {
    int32_t from;
    int32_t to;
    int32_t timeline;
};

class ModelSetVariantsTest : public EntityFixture {
protected:
    void SetUp() override
    {
        BindComponentClass(55, &ModelSetComponentManager::Create);
        context = CreateWorldObject<TimelineTypeContext>();
        context->Attach(nullptr, &clips);
        g_characterEffectTimelineContext = context;
        extraTables = {int32_t(ModelSetComponent::kVariantTable), int32_t(ModelSetComponent::kTransitionTable),
                       int32_t(ModelSetComponent::kActionTable)};
        EntityFixture::SetUp();
        // Timelines: 0..4 of 30 frames (1 s), 5 of 15 frames.
        for (int32_t i = 0; i < 5; ++i) {
            records.push_back(TimelineRecord(30));
        }
        records.push_back(TimelineRecord(15));
    }
    void TearDown() override
    {
        EntityFixture::TearDown();
        DestroyWorldObject(context);
        BindComponentClass(55, nullptr);
    }

    void FillVariants(const std::vector<VariantRow>& variants, const std::vector<Transition>& transitions,
                      const std::vector<std::array<int32_t, 3>>& actions = {})
    {
        TableWriter rows(2);
        for (const VariantRow& v : variants) {
            rows.AddRow({uint32_t(kSet), uint32_t(v.variant)},
                        TableWriter::Record({0, 0, uint32_t(v.ownTimeline), uint32_t(v.group), v.followUp ? 1u : 0u}));
        }
        Fill(ModelSetComponent::kVariantTable, rows);
        TableWriter paths(2);
        uint32_t n = 0;
        for (const Transition& t : transitions) {
            paths.AddRow({uint32_t(kSet), n++}, TableWriter::Record({0, uint32_t(t.from), uint32_t(t.to), uint32_t(t.timeline)}));
        }
        Fill(ModelSetComponent::kTransitionTable, paths);
        TableWriter acts(2);
        for (const auto& a : actions) {
            acts.AddRow({uint32_t(kSet), uint32_t(a[0])}, TableWriter::Record({0, uint32_t(a[1]), uint32_t(a[2])}));
        }
        Fill(ModelSetComponent::kActionTable, acts);
    }

    // A model set entity with one group (index 0) showing `initial`.
    ModelSetComponent* MakeModelSet(int32_t initial)
    {
        declaring.declare = {g_componentTypeIndex<ModelSetComponent>};
        Entity* entity = manager->CreateEntityNow(FreeRequest());
        EXPECT_NE(entity, nullptr);
        ModelSetComponent* set = entity != nullptr ? entity->Get<ModelSetComponent>() : nullptr;
        if (set != nullptr) {
            set->modelSetId = kSet;
            std::vector<const uint8_t*> pointers;
            for (const auto& r : records) {
                pointers.push_back(r.data());
            }
            set->SetTimelineRecords(pointers.data(), uint32_t(pointers.size()));
            set->AddVariantGroup(0, initial);
            tree = new RecordingTree;
            set->AdoptTree(std::unique_ptr<ModelSetNodeTree>(tree));
            set->AddVariantListener(&heard);
        }
        return set;
    }

    // Runs variant updates of `seconds` each until the group stops playing (at most `max`).
    static void RunToEnd(ModelSetComponent* set, double seconds = 0.25, int max = 40)
    {
        DeltaTimer timer;
        timer.delta = int64_t(seconds * ModelSetComponent::kTicksPerSecond);
        for (int i = 0; i < max && set->IsGroupPlaying(*set->GetGroup(0)); ++i) {
            set->UpdateVariants(timer);
        }
    }

    EffectClips clips;
    TimelineTypeContext* context = nullptr;
    std::vector<std::vector<uint8_t>> records;
    RecordingTree* tree = nullptr;
    RecordingListener heard;
};

TEST_F(ModelSetVariantsTest, SwitchingNowPlaysTheOwnTimelineAndReachesOnceWhenItEnds)
{
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}}, {});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    ModelSetComponent::VariantGroup& group = *set->GetGroup(0);

    EXPECT_TRUE(set->SetVariant(1)) << "the current variant, not yet settled: applied";
    EXPECT_EQ(group.settled, 1);
    RunToEnd(set);
    heard.log.clear();
    EXPECT_TRUE(set->SetVariant(1));
    EXPECT_TRUE(heard.log.empty()) << "current and settled: nothing happens";

    EXPECT_TRUE(set->SetVariant(2));
    EXPECT_EQ(group.current, 2);
    EXPECT_TRUE(set->IsGroupPlaying(group));
    EXPECT_GE(tree->refreshes, 1) << "effect nodes are refreshed";
    RunToEnd(set);
    EXPECT_FALSE(set->IsGroupPlaying(group));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"start 70:0 1>2", "reach 0 2"}));
    EXPECT_FALSE(set->SetVariant(9)) << "no row for the variant";
}

TEST_F(ModelSetVariantsTest, AFadedSwitchWithoutADirectTransitionShowsTheStepBeforeItFirst)
{
    // A to B and B to C; current A: a faded switch to C first shows B (its own timeline run to its
    // end), then plays the B-to-C transition.
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}, {3, 2, 0, false}}, {{1, 2, 3}, {2, 3, 4}});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->SetVariantFade(3, 2.0f));
    ModelSetComponent::VariantGroup& group = *set->GetGroup(0);
    EXPECT_EQ(group.current, 3);
    EXPECT_FLOAT_EQ(group.speed, 2.0f);
    EXPECT_EQ(group.timelineRecord, records[4].data()) << "the B-to-C transition plays";
    EXPECT_EQ(heard.log, (std::vector<std::string>{"reach 0 2", "start 70:0 1>3"}));
    RunToEnd(set);
    EXPECT_EQ(heard.log.back(), "reach 0 3");
}

TEST_F(ModelSetVariantsTest, NoPathFailsTheFadeAndSwitchVariantThenAppliesAtOnce)
{
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}, {3, 2, 0, false}}, {{2, 3, 4}});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->SetVariantFade(3, 1.0f));
    EXPECT_EQ(set->GetGroup(0)->current, 1) << "nothing changes";
    EXPECT_TRUE(set->SwitchVariant(3));
    EXPECT_EQ(set->GetGroup(0)->current, 3);
    EXPECT_EQ(set->GetGroup(0)->timelineRecord, records[2].data()) << "the target's own timeline";
}

TEST_F(ModelSetVariantsTest, ABackwardWalkCaughtInACycleElsewhereEndsAndFails)
{
    // B to C, D to B, C to D: walking back from C never meets the current variant A.
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}, {3, 2, 0, false}, {4, 3, 0, false}}, {{2, 3, 1}, {4, 2, 2}, {3, 4, 3}});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->SetVariantFade(3, 1.0f));
    EXPECT_EQ(set->GetGroup(0)->current, 1);
}

TEST_F(ModelSetVariantsTest, AFollowUpPlaysAfterTheTransitionWithOneReachedNotice)
{
    FillVariants({{1, 0, 0, false}, {2, 5, 0, true}}, {{1, 2, 3}});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->SwitchVariant(2));
    ModelSetComponent::VariantGroup& group = *set->GetGroup(0);
    EXPECT_EQ(group.followUp, 6);
    DeltaTimer timer;
    timer.delta = int64_t(0.5 * ModelSetComponent::kTicksPerSecond);
    set->UpdateVariants(timer);
    set->UpdateVariants(timer);  // the transition ends: reached, then the own timeline follows
    EXPECT_TRUE(set->IsGroupPlaying(group));
    EXPECT_EQ(group.timelineRecord, records[5].data());
    set->UpdateVariants(timer);  // the follow-up ends
    EXPECT_FALSE(set->IsGroupPlaying(group));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"start 70:0 1>2", "reach 0 2"}));
}

TEST_F(ModelSetVariantsTest, ADeltaOverrideAdvancesByExactlyThatTimeOnce)
{
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}}, {});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->SetVariant(2));
    DeltaTimer timer;
    timer.delta = 3000;
    set->SetDeltaOverride(0.25f);
    set->UpdateVariants(timer);
    const TimelineInstance& timeline = set->GetGroup(0)->timeline.GetTimeline();
    EXPECT_DOUBLE_EQ(timeline.GetTime(), 0.25) << "75000 ticks";
    set->UpdateVariants(timer);
    EXPECT_DOUBLE_EQ(timeline.GetTime(), 0.26) << "then the frame's own delta again";
}

TEST_F(ModelSetVariantsTest, AVariantActionDrivesAPlayingTimelineToItsEndFirst)
{
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}}, {}, {{{7, 2, 5}}});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->PlayVariantAction(8)) << "no row";
    ASSERT_TRUE(set->SetVariant(2));
    ASSERT_TRUE(set->PlayVariantAction(7));
    ModelSetComponent::VariantGroup& group = *set->GetGroup(0);
    EXPECT_EQ(group.followUp, 6);
    DeltaTimer timer;
    timer.delta = 1;
    set->UpdateVariants(timer);  // the remaining second at once, then the action's timeline
    EXPECT_EQ(group.timelineRecord, records[5].data());
    EXPECT_TRUE(set->IsGroupPlaying(group));
}

TEST_F(ModelSetVariantsTest, SuspendNestsAndSaturatesAndResumeWaitsForAPlayingTimeline)
{
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}}, {});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    set->flags |= ModelSetComponent::kFlagSuspendable;
    EXPECT_TRUE(set->Suspend(false));
    EXPECT_FALSE(set->Suspend(false)) << "already suspended";
    EXPECT_TRUE(set->Resume());
    EXPECT_EQ(tree->calls, (std::vector<std::string>{"suspend"})) << "one level is still held";
    EXPECT_TRUE(set->Resume());
    EXPECT_EQ(tree->calls, (std::vector<std::string>{"suspend", "resume"}));
    EXPECT_FALSE(set->Resume()) << "not suspended";

    // The depth stops at 255: a wrap to 0 would act as a first level again.
    for (int i = 0; i < 255; ++i) {
        set->Suspend(false);
    }
    EXPECT_EQ(set->GetSuspendDepth(), 255);
    EXPECT_FALSE(set->Suspend(false));
    EXPECT_EQ(set->GetSuspendDepth(), 255);
    EXPECT_EQ(tree->calls.size(), 3u);
    for (int i = 0; i < 255; ++i) {
        set->Resume();
    }
    EXPECT_EQ(tree->calls.size(), 4u);

    // A resume while a variant timeline plays waits for its end.
    tree->calls.clear();
    ASSERT_TRUE(set->SetVariant(2));
    set->Suspend(false);
    set->Resume();
    EXPECT_EQ(tree->calls, (std::vector<std::string>{"suspend"}));
    RunToEnd(set);
    EXPECT_EQ(tree->calls, (std::vector<std::string>{"suspend", "resume"}));

    // Stopping variants runs the playing timeline to its end and resets the timeline nodes.
    ASSERT_TRUE(set->SetVariant(1));
    EXPECT_TRUE(set->Suspend(true));
    EXPECT_FALSE(set->IsGroupPlaying(*set->GetGroup(0)));
    EXPECT_EQ(tree->resets, 1);
}

TEST_F(ModelSetVariantsTest, AListenerNeedsAGroupAndANinthIsIgnored)
{
    ModelSetComponent lone;
    RecordingListener listeners[9];
    EXPECT_FALSE(lone.AddVariantListener(&listeners[0])) << "no variant group";
    lone.AddVariantGroup(0, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(lone.AddVariantListener(&listeners[i]));
    }
    EXPECT_FALSE(lone.AddVariantListener(&listeners[8]));
    lone.RemoveVariantListener(&listeners[3]);
    EXPECT_EQ(lone.GetVariantListenerCount(), 7u);
    EXPECT_TRUE(lone.AddVariantListener(&listeners[8]));
    EXPECT_FALSE(lone.AddVariantGroup(1, 1) && lone.AddVariantGroup(2, 1)) << "two groups at most";
}

TEST_F(ModelSetVariantsTest, EventsThreeHundredAndOneOnlyWithParameterFiftySeven)
{
    FillVariants({{1, 0, 0, false}, {2, 1, 0, false}}, {{1, 2, 3}, {2, 1, 4}});
    ModelSetComponent* set = MakeModelSet(1);
    ASSERT_NE(set, nullptr);
    auto* models = static_cast<ModelSetComponentManager*>(&manager->GetComponentManagers().ModelSetComponentManager());
    GameEvent wrong;
    wrong.Add(GameEvent::kKindEventId, 300);
    wrong.Add(GameEvent::kKindFirstParam, 56);
    wrong.AddEntityArguments(set->GetEntity()->GetId(), 0, 0);
    models->OnGameEvent(wrong);
    EXPECT_EQ(set->GetGroup(0)->current, 1);
    GameEvent open;
    open.Add(GameEvent::kKindEventId, 300);
    open.Add(GameEvent::kKindFirstParam, 57);
    open.AddEntityArguments(set->GetEntity()->GetId(), 0, 0);
    models->OnGameEvent(open);
    EXPECT_EQ(set->GetGroup(0)->current, 2);
    EXPECT_EQ(set->GetGroup(0)->timelineRecord, records[3].data());
    GameEvent close;
    close.Add(GameEvent::kKindEventId, 301);
    close.Add(GameEvent::kKindFirstParam, 57);
    close.AddEntityArguments(set->GetEntity()->GetId() + 77, 0, 0);
    models->OnGameEvent(close);  // no such entity: nothing happens
    EXPECT_EQ(set->GetGroup(0)->current, 2);
}

TEST(ModelSetManagerTest, TheIdleSweepTakesAtMostTwoThousandOffThePerPass)
{
    ModelSetComponentManager models(kComponentTypeTable[55]);
    ASSERT_TRUE(models.Initialize());
    for (EntityId id = 1; id <= 2100; ++id) {
        ASSERT_NE(models.CreateComponent(id), nullptr);
    }
    DeltaTimer timer;
    models.UpdateVariantsStep(timer);  // nothing plays: every component is idle
    models.SweepIdleStep(timer);
    EXPECT_EQ(models.GetLiveList().Size(), 100u);
    for (uint64_t i = 0; i < 100; ++i) {
        EXPECT_NE(models.GetLive(i)->flags & ModelSetComponent::kFlagIdleSeen, 0u);
    }
    ModelSetComponent* back = models.Find(5);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetListIndex(), -1);
    back->MarkActive();
    EXPECT_EQ(models.GetLiveList().Size(), 101u);
    EXPECT_EQ(back->flags & (ModelSetComponent::kFlagIdle | ModelSetComponent::kFlagIdleSeen), 0u);
    EXPECT_TRUE(models.DestroyComponent(7)) << "an unlisted component is destroyed as well";
    models.Release();
}

}  // namespace
