#include "game/jobs/PostedCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"
#include "game/jobs/tests/GameJobsFixture.h"
#include "platform/core/ResultLog.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

// An item: counts how often it ran and remembers the thread of its last run.
struct PostedItem {
    std::atomic<int> runs{0};
    std::thread::id thread;
};

// Live call objects of the counting type (acquire makes, the pool's teardown frees).
std::atomic<int> g_liveCalls{0};

class CountingCall final : public PostedCall {
public:
    CountingCall() { g_liveCalls.fetch_add(1); }
    ~CountingCall() override { g_liveCalls.fetch_sub(1); }
    void RunOne(void* const* slot) override
    {
        auto* item = static_cast<PostedItem*>(*slot);
        item->thread = std::this_thread::get_id();
        item->runs.fetch_add(1);
    }
};

// A second call type, which carries an argument.
class ScaledCall final : public PostedCall {
public:
    explicit ScaledCall(int factor) : m_factor(factor) {}
    void RunOne(void* const* slot) override { static_cast<PostedItem*>(*slot)->runs.fetch_add(m_factor); }

private:
    int m_factor;
};

class PostedCalls : public GameJobsFixture {
protected:
    void TearDown() override
    {
        GameJobsFixture::TearDown();
        EXPECT_EQ(g_liveCalls.load(), 0) << "the registry's teardown frees every spare call";
    }
    // A table job at `index` whose body is `function`.
    static ParallelJob* MakeBodyJob(uint32_t index, FrameDelegate::PlainFunction function)
    {
        ParallelJob* job = g_jobTable->CreateParallelJob(index);
        FrameDelegate body;
        body.BindPlain(function);
        return job != nullptr && job->BindBody(body) ? job : nullptr;
    }

    // Items and the list of their pointers, as a manager's live list holds them.
    void MakeItems(size_t n)
    {
        items = std::vector<PostedItem>(n);
        list.clear();
        for (PostedItem& item : items) {
            list.push_back(&item);
        }
    }
    PostedCallPool* PoolOf() const
    {
        return static_cast<PostedCallPool*>(posted_call_detail::g_poolOf<CountingCall>.load());
    }

public:
    std::vector<PostedItem> items;
    std::vector<void*> list;
};

TEST_F(PostedCalls, AnEmptyListAcquiresNothing)
{
    DispatchPostedCall<CountingCall>(nullptr, 0);
    EXPECT_EQ(PoolOf(), nullptr) << "no pool before the type's first acquire";
    EXPECT_EQ(g_liveCalls.load(), 0);
    EXPECT_EQ(g_parallelForContextRegistry->PoolCount(), 0u);
}

TEST_F(PostedCalls, OnTheMainThreadEveryItemRunsOnceAndTheCallIsBack)
{
    MakeItems(1);
    DispatchPostedCall<CountingCall>(list.data(), list.size());
    EXPECT_EQ(items[0].runs.load(), 1);
    ASSERT_NE(PoolOf(), nullptr);
    EXPECT_EQ(PoolOf()->SpareCount(), 1u) << "back in its pool when the callback returns";

    MakeItems(1000);
    DispatchPostedCall<CountingCall>(list.data(), list.size());
    for (const PostedItem& item : items) {
        ASSERT_EQ(item.runs.load(), 1);
    }
    EXPECT_EQ(g_liveCalls.load(), 1) << "the spare call served again: nothing new was made";
}

TEST_F(PostedCalls, OnAForeignThreadItemsRunInOrderOnThatThread)
{
    MakeItems(5);
    std::thread::id foreign;
    std::thread thread([&] {
        foreign = std::this_thread::get_id();
        DispatchPostedCall<CountingCall>(list.data(), list.size());
    });
    thread.join();
    for (const PostedItem& item : items) {
        EXPECT_EQ(item.runs.load(), 1);
        EXPECT_EQ(item.thread, foreign);
    }
    EXPECT_EQ(PoolOf()->SpareCount(), 1u);
}

PostedCalls* g_fixture = nullptr;
std::atomic<bool> g_secondRefused{false};

// A frame-job body that posts into the job it runs.
void PostingBody(DeltaTimer&)
{
    DispatchPostedCall<CountingCall>(g_fixture->list.data(), g_fixture->list.size());
}

TEST_F(PostedCalls, OnAWorkerTheCallJoinsTheRunningJobAndIsRecycledByItsFinish)
{
    MakeItems(257);
    g_fixture = this;
    ParallelJob* job = MakeBodyJob(3, &PostingBody);
    ASSERT_NE(job, nullptr);
    DeltaTimer timer;
    timer.Start();
    job->SubmitFrame(timer);
    job->Wait();
    for (const PostedItem& item : items) {
        ASSERT_EQ(item.runs.load(), 1);
    }
    EXPECT_EQ(PoolOf()->SpareCount(), 1u);
    EXPECT_FALSE(job->HasPostedContext());
}

// Posts twice into the job it runs: the second call would replace the first, whose items would
// then never run.
void TwicePostingBody(DeltaTimer&)
{
    DispatchPostedCall<CountingCall>(g_fixture->list.data(), g_fixture->list.size());
    DispatchPostedCall<CountingCall>(g_fixture->list.data(), g_fixture->list.size());
}

TEST_F(PostedCalls, ASecondPostIntoOneJobRunIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeItems(64);
    g_fixture = this;
    ParallelJob* job = MakeBodyJob(4, &TwicePostingBody);
    ASSERT_NE(job, nullptr);
    EXPECT_DEATH(
        {
            DeltaTimer timer;
            timer.Start();
            job->SubmitFrame(timer);
            job->Wait();
        },
        "second call posted");
}

TEST_F(PostedCalls, SparesAreHandedOutOldestFirstAndTypesKeepTheirOwnPools)
{
    CountingCall* a = PostedCallRegistry::Acquire<CountingCall>();
    CountingCall* b = PostedCallRegistry::Acquire<CountingCall>();
    ASSERT_TRUE(a != nullptr && b != nullptr && a != b);
    a->Recycle();
    b->Recycle();
    EXPECT_EQ(PostedCallRegistry::Acquire<CountingCall>(), a);
    EXPECT_EQ(PostedCallRegistry::Acquire<CountingCall>(), b);
    ScaledCall* scaled = PostedCallRegistry::Acquire<ScaledCall>(3);
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled->GetPool(), a->GetPool());
    EXPECT_EQ(g_parallelForContextRegistry->PoolCount(), 2u);
    MakeItems(2);
    RunPostedCallInline(list.data(), list.size(), scaled);
    EXPECT_EQ(items[1].runs.load(), 3);
    // RunPostedCallInline gave it back: the next acquire of the type reuses it with its own argument.
    ScaledCall* again = PostedCallRegistry::Acquire<ScaledCall>(5);
    EXPECT_EQ(again, scaled);
    RunPostedCallInline(list.data(), list.size(), again);
    EXPECT_EQ(items[1].runs.load(), 8) << "the reused call carries the new factor";
    a->Recycle();
    b->Recycle();
}

// Every report's code, repeats included.
class PostedCallReports final : public ResultLogHost {
public:
    explicit PostedCallReports(std::vector<Result>* codes) : m_codes(codes) {}
    void BeforeReport(const ReportRecord& record) override { m_codes->push_back(record.code); }

private:
    std::vector<Result>* m_codes;
};

TEST(PostedCallsWithoutJobTable, WithoutAPoolTheItemsStillRunAndTheFailureIsReportedOnce)
{
    std::vector<Result> codes;
    ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<PostedCallReports>(&codes)), 0);
    std::vector<PostedItem> items(3);
    std::vector<void*> list{&items[0], &items[1], &items[2]};
    ASSERT_EQ(g_parallelForContextRegistry, nullptr);
    DispatchPostedCall<CountingCall>(list.data(), list.size());
    DestroyResultLog();
    for (const PostedItem& item : items) {
        EXPECT_EQ(item.runs.load(), 1) << "the items are not skipped";
    }
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], ResultCode(0x96020000));
    EXPECT_EQ(g_liveCalls.load(), 0) << "the stack call is gone with the dispatch";
}

}  // namespace
