#include "entity/requests/ModelSetBuildList.h"
#include "entity/requests/RenderModelRequestList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/loop/GameFrameClock.h"
#include "platform/core/Clock.h"

namespace {

// Jobs are held here instead of going to a pool; the test runs them when it wants.
std::vector<BackgroundRequest*> g_queued;

bool HoldJob(BackgroundRequest* request, Job*, uint32_t)
{
    g_queued.push_back(request);
    return true;
}

void RunQueuedJobs()
{
    std::vector<BackgroundRequest*> queued;
    queued.swap(g_queued);
    for (BackgroundRequest* request : queued) {
        BackgroundRequestList::RunRequest(request);
    }
}

class CountedModel final : public RenderModel {};

class FakeModelSource final : public RenderModelSource {
public:
    std::unique_ptr<RenderModel> BuildRenderModel(uint8_t, bool) override
    {
        ++builds;
        return std::make_unique<CountedModel>();
    }
    std::atomic<int> builds{0};
};

class RequestListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_queued.clear();
        list.SetSubmitter(&HoldJob);
        ASSERT_EQ(StartClock(), 0);
        clock.Reset();
        clock.StampFrameStart();
        clock.StampStepStart();
        g_gameFrameClock = &clock;
    }
    void TearDown() override
    {
        RunQueuedJobs();
        list.Clear(true);
        g_gameFrameClock = nullptr;
        StopClock();
        EXPECT_EQ(source.ReferenceCount(), 1) << "every request released its source";
    }
    // The frame's budget is spent.
    void SpendFrameBudget() { clock.frameStart -= 1000000000LL; }

    GameFrameClock clock;
    FakeModelSource source;
    RenderModelRequestList list;
};

TEST_F(RequestListTest, AKeyNeverAddedIsPending)
{
    EXPECT_TRUE(list.IsPending({5, 0}));
    EXPECT_EQ(list.Take({5, 0}), nullptr);
    EXPECT_FALSE(list.Add({1, 0}, nullptr, 0, 0));
}

TEST_F(RequestListTest, ARequestAddedWhileLimitedWaitsForTheNextOpenPhase)
{
    ASSERT_TRUE(list.IsBudgetLimited()) << "limited from construction";
    ASSERT_TRUE(list.Add({7, 1}, &source, 0, 0));
    EXPECT_TRUE(g_queued.empty()) << "not submitted while limited";
    list.Settle();
    EXPECT_TRUE(list.IsPending({7, 1}));

    list.Open();
    ASSERT_EQ(g_queued.size(), 1u);
    RunQueuedJobs();
    EXPECT_EQ(source.builds, 1);
    list.Close();
    list.Settle();
    EXPECT_FALSE(list.IsPending({7, 1}));
    EXPECT_NE(list.Take({7, 1}), nullptr);
    EXPECT_EQ(list.Take({7, 1}), nullptr) << "taken once";
    list.Settle();
    EXPECT_EQ(list.GetRequestCount(), 0u) << "the taken request is freed from the head";
}

TEST_F(RequestListTest, AJobThatStartsAfterTheFrameBudgetOnlyDefers)
{
    list.Open();
    ASSERT_TRUE(list.Add({3, 0}, &source, 0, 0));
    list.Close();
    SpendFrameBudget();
    RunQueuedJobs();
    EXPECT_EQ(source.builds, 0);
    clock.StampFrameStart();
    list.Open();
    RunQueuedJobs();
    EXPECT_EQ(source.builds, 1) << "resubmitted by the open phase";
}

TEST_F(RequestListTest, TakeWhileTheJobRunsGivesNullAndLeavesTheRequestUnmarked)
{
    list.Open();
    ASSERT_TRUE(list.Add({4, 0}, &source, 0, 0));
    ASSERT_EQ(g_queued.size(), 1u);
    BackgroundRequest* request = g_queued.front();
    EXPECT_EQ(list.Take({4, 0}), nullptr);
    EXPECT_EQ(request->flags.load() & BackgroundRequest::kTaken, 0u);
    EXPECT_EQ(list.GetIndexedCount(), 0u);
}

TEST_F(RequestListTest, ACancelledSerialLeavesTheIndexAtOnceAndTheStorageAtTheHead)
{
    ASSERT_TRUE(list.Add({1, 0}, &source, 0, 0));   // deferred head: blocks the cleanup
    list.Open();
    ASSERT_TRUE(list.Add({2, 0}, &source, 0, 0));
    ASSERT_TRUE(list.Add({2, 1}, &source, 0, 0));
    list.CancelSerial(2);
    EXPECT_EQ(list.GetIndexedCount(), 1u);
    RunQueuedJobs();
    EXPECT_EQ(source.builds, 1) << "only the head's job built; cancelled jobs do nothing";

    list.CancelSerial(1);
    list.Close();
    SpendFrameBudget();
    clock.StampStepStart();
    ASSERT_TRUE(list.Add({9, 0}, &source, 0, 0));  // deferred, behind the cancelled ones
    list.Settle();
    EXPECT_EQ(list.GetRequestCount(), 1u) << "cancelled requests freed from the head, up to the deferred one";
    EXPECT_TRUE(list.IsPending({9, 0}));
}

std::vector<std::thread> g_threads;

// Every job on a thread of its own, as on a pool of many workers.
bool RunOnThread(BackgroundRequest* request, Job*, uint32_t)
{
    g_threads.emplace_back([request] { BackgroundRequestList::RunRequest(request); });
    return true;
}

TEST_F(RequestListTest, JobsOnOtherThreadsFinishAndTheirModelsAreTakenOnce)
{
    // No frame clock: what is tested is the hand-over between threads, and on a loaded machine
    // 32 threads can take longer than a frame's budget, after which a job only defers itself.
    g_gameFrameClock = nullptr;
    list.SetSubmitter(&RunOnThread);
    list.Open();
    constexpr uint32_t kCount = 32;
    for (uint32_t i = 0; i < kCount; ++i) {
        ASSERT_TRUE(list.Add({100 + i, 0}, &source, 0, 0));
        list.CleanUp();  // the cleanup meets running jobs
    }
    list.Close();
    list.Settle();  // waits for every running job
    uint32_t taken = 0;
    for (uint32_t i = 0; i < kCount; ++i) {
        EXPECT_FALSE(list.IsPending({100 + i, 0}));
        taken += list.Take({100 + i, 0}) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(taken, kCount);
    for (std::thread& thread : g_threads) {
        thread.join();
    }
    g_threads.clear();
    EXPECT_EQ(source.builds, int(kCount));
}

// A model set of `nodes` top-level nodes; every node spends the frame budget when asked to.
class FakeModelSet final : public ModelSetSource {
public:
    explicit FakeModelSet(uint32_t nodes, GameFrameClock* clock) : m_nodes(nodes), m_clock(clock) {}
    std::unique_ptr<ModelSetBuildResult> BeginBuild(uint8_t const*) override
    {
        return std::make_unique<ModelSetBuildResult>();
    }
    uint32_t GetTopLevelNodeCount() const override { return m_nodes; }
    void BuildNode(uint32_t node, ModelSetBuildResult&) override
    {
        built.push_back(node);
        if (spendBudget) {
            m_clock->frameStart -= 1000000000LL;
        }
    }
    void FinishBuild(ModelSetBuildResult&) override { ++finished; }

    std::vector<uint32_t> built;
    bool spendBudget = true;
    int finished = 0;

private:
    uint32_t m_nodes;
    GameFrameClock* m_clock;
};

TEST_F(RequestListTest, AModelSetIsBuiltOverSeveralPassesContinuingAtTheSavedNode)
{
    ModelSetBuildList sets;
    sets.SetSubmitter(&HoldJob);
    FakeModelSet modelSet(3, &clock);
    ModelSetBuildDescription description;
    description.source = &modelSet;
    sets.Open();
    ASSERT_TRUE(sets.Add({11, 0}, description));
    sets.Close();
    for (int pass = 0; pass < 3; ++pass) {
        clock.StampFrameStart();
        RunQueuedJobs();
        EXPECT_EQ(modelSet.built.size(), size_t(pass + 1)) << "one node per pass";
        sets.Open();
        sets.Close();
    }
    EXPECT_EQ(modelSet.built, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(modelSet.finished, 1);
    sets.Settle();
    EXPECT_FALSE(sets.IsPending({11, 0}));
    EXPECT_NE(sets.Take(11), nullptr);
    sets.Clear(true);
    EXPECT_EQ(modelSet.ReferenceCount(), 1);
}

} // namespace
