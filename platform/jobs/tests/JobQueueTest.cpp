#include "platform/jobs/JobQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct NoOpJob : Job {
    void Run() override { Complete(); }
};

std::vector<Job*> Contents(const JobQueue& queue) {
    std::vector<Job*> jobs;
    for (Job* job = queue.First(); job != nullptr; job = JobQueue::Next(job)) {
        jobs.push_back(job);
    }
    return jobs;
}

TEST(JobQueueTest, FirstInFirstOutWithRemovalAnywhere) {
    NoOpJob a, b, c, d;
    JobQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.PopFront(), nullptr);
    for (Job* job : {&a, &b, &c, &d}) {
        queue.PushBack(job);
    }
    EXPECT_EQ(queue.Count(), 4u);
    EXPECT_TRUE(queue.Remove(&c)) << "from the middle";
    EXPECT_TRUE(queue.Remove(&d)) << "the last";
    EXPECT_FALSE(queue.Remove(&d)) << "taken out once";
    EXPECT_EQ(Contents(queue), (std::vector<Job*>{&a, &b}));
    queue.PushBack(&d);
    EXPECT_EQ(Contents(queue), (std::vector<Job*>{&a, &b, &d})) << "the tail follows a removed last job";
    EXPECT_EQ(queue.PopFront(), &a);
    EXPECT_TRUE(queue.Remove(&b)) << "the first";
    EXPECT_EQ(queue.PopFront(), &d);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Count(), 0u);
    queue.PushBack(&c);
    EXPECT_EQ(Contents(queue), (std::vector<Job*>{&c})) << "an emptied queue starts afresh";
}

TEST(JobQueueTest, AJobIsRemovedOnlyFromTheQueueThatHoldsIt) {
    NoOpJob a, b;
    JobQueue first, second;
    first.PushBack(&a);
    second.PushBack(&b);
    EXPECT_FALSE(second.Remove(&a));
    EXPECT_FALSE(first.Contains(&b));
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_TRUE(first.Remove(&a));
    second.PushBack(&a);
    EXPECT_EQ(Contents(second), (std::vector<Job*>{&b, &a})) << "a job taken out may join another queue";
}

}  // namespace
