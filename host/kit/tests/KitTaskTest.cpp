#include "host/kit/kit_task.h"

#include "host/kit/kit_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kit {
namespace {

struct Phase {
    std::atomic<int>* clock;
    int ranAt = -1;
    int runs = 0;
};

TEST(KitTask, PhasesRunOnceEachInOrderOnAnyThreads)
{
    std::atomic<int> clock{0};
    std::vector<Phase> phases(10, Phase{&clock});
    TaskGraph graph;
    for (Phase& p : phases)
        graph.AddTask(
            [](void* c) {
                auto* p = static_cast<Phase*>(c);
                ++p->runs;
                p->ranAt = p->clock->fetch_add(1);
                std::this_thread::yield();
            },
            &p);
    TaskQueue queue;
    queue.SetThreadCount(4);
    ASSERT_TRUE(queue.Submit(graph));
    TaskGraph other;
    EXPECT_FALSE(queue.Submit(other));  // one graph at a time
    std::atomic<int> ran{0};
    std::vector<std::thread> helpers;
    for (int i = 0; i < 3; ++i)
        helpers.emplace_back([&] { ran += queue.Process(); });
    ran += queue.Process();
    queue.Finish();
    for (auto& t : helpers)
        t.join();
    EXPECT_EQ(ran.load(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(phases[static_cast<size_t>(i)].runs, 1);
        EXPECT_EQ(phases[static_cast<size_t>(i)].ranAt, i);
    }
    EXPECT_TRUE(queue.Submit(other));  // the queue is free again
    queue.Finish();
}

TEST(KitTask, SettingStopAndThreadCount)
{
    TaskQueue queue(2);
    EXPECT_EQ(queue.Setting(), 2);
    queue.SetThreadCount(0);
    EXPECT_EQ(queue.ThreadCount(), 1);
    TaskGraph big;
    for (int i = 0; i < 3; ++i)
        big.AddTask([](void*) {}, nullptr);
    EXPECT_FALSE(queue.Submit(big));
    queue.Stop();
    TaskGraph small;
    EXPECT_FALSE(queue.Submit(small));
    EXPECT_EQ(queue.Process(), 0);
    queue.Finish();  // nothing pending: returns at once
}

TEST(KitTask, AStepThroughTheQueueEqualsAPlainStep)
{
    ShapeRef ground = ShapeRef::Adopt(MakeBox(Vec4(20, 1, 20)));
    ShapeRef cube = ShapeRef::Adopt(MakeBox(Vec4(0.5f, 0.5f, 0.5f)));
    auto build = [&](std::vector<BodyId>& boxes) {
        auto world = World::Create(WorldDesc{});
        BodyDesc g;
        g.shape = ground.Get();
        g.position[1] = -1.0;
        world->GetWriter().CreateBody(g, true);
        for (int i = 0; i < 10; ++i) {
            BodyDesc d;
            d.shape = cube.Get();
            d.motion = i == 0 ? MotionType::Keyframed : MotionType::Dynamic;
            d.position[0] = 0.4 * i;
            d.position[1] = 1.0 + 1.2 * i;
            boxes.push_back(world->GetWriter().CreateBody(d, true));
        }
        world->GetWriter().SetVelocity(boxes[0], Vec4(1, 0, 0), Vec4());
        return world;
    };
    std::vector<BodyId> a, b;
    auto plain = build(a);
    auto tasked = build(b);
    TaskQueue queue;
    for (int s = 0; s < 120; ++s) {
        plain->Step(1.0f / 60.0f);
        TaskGraph graph;
        tasked->AddStepTasks(graph, 1.0f / 60.0f);
        ASSERT_EQ(graph.TaskCount(), 3);
        ASSERT_TRUE(queue.Submit(graph));
        queue.Finish();
    }
    for (size_t i = 0; i < a.size(); ++i) {
        BodyTransform ta, tb;
        plain->GetReader().Transform(a[i], &ta);
        tasked->GetReader().Transform(b[i], &tb);
        EXPECT_EQ(ta.position[0], tb.position[0]);
        EXPECT_EQ(ta.position[1], tb.position[1]);
        EXPECT_EQ(ta.position[2], tb.position[2]);
    }
}

}  // namespace
}  // namespace kit
