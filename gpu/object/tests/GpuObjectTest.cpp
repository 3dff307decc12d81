#include "gpu/object/GpuLiveList.h"
#include "gpu/object/GpuMemoryStatistics.h"
#include "gpu/object/GpuObject.h"
#include "gpu/object/GpuResource.h"
#include "gpu/object/GpuResourceImpl.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_events;

class RecordingObject : public GpuObject {
public:
    RecordingObject(std::string name, uint8_t usage = 5) : GpuObject(GpuObjectKind::kOther, usage), m_name(std::move(name)) {}
    ~RecordingObject() override { g_events.push_back("destroyed " + m_name); }
    void OnDeviceLost() override { g_events.push_back("lost " + m_name); }
    const std::string m_name;
};

class RecordingImpl : public GpuResourceImpl {
public:
    RecordingImpl(GpuResource* owner, std::string name, bool registered) : GpuResourceImpl(owner), m_name(std::move(name))
    {
        SetRegistered(registered);
    }
    void ReleaseContents() override { g_events.push_back("contents " + m_name); }
    void UnscheduleFrameWork() override { g_events.push_back("unscheduled " + m_name); }
    void PrepareDeferredDestroy() override { g_events.push_back("prepared " + m_name); }
    const std::string m_name;
};

GpuResource* MakeListedResource(const std::string& name, bool registered, uint32_t bytes = 0)
{
    GpuResource* resource = NewGpuObject<GpuResource>(GpuObjectKind::kBuffer, uint8_t{7});
    resource->AttachImplementation(new RecordingImpl(resource, name, registered));
    resource->Account(bytes);
    GpuObject::AddToLiveList(resource);
    return resource;
}

class GpuObjectTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    void TearDown() override
    {
        if (DeferredReleaseQueue* queue = DeferredReleaseQueue::Get()) {
            queue->Flush();
            DeferredReleaseQueue::Destroy();
        }
        EXPECT_EQ(GpuLiveList::Tail(), nullptr);
    }
};

TEST_F(GpuObjectTest, AnUnlistedObjectIsDestroyedAtOnceAndDischargedOnce)
{
    const uint64_t before = GpuMemoryStatistics::Accounted(5, GpuObjectKind::kOther);
    auto* object = NewGpuObject<RecordingObject>("failed");
    object->Account(300);
    EXPECT_EQ(GpuMemoryStatistics::Accounted(5, GpuObjectKind::kOther), before + 300);
    // A failed creation releases the contents first and then drops its reference.
    object->ReleaseContents();
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(g_events, std::vector<std::string>{"destroyed failed"});
    EXPECT_EQ(GpuMemoryStatistics::Accounted(5, GpuObjectKind::kOther), before);
}

TEST_F(GpuObjectTest, WithoutAQueueAListedObjectIsDestroyedOnTheReleasingThread)
{
    GpuResource* resource = MakeListedResource("r", true);
    EXPECT_EQ(resource->Release(), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"prepared r", "contents r"}));
}

TEST_F(GpuObjectTest, ReleasedHandlesDieOnTheFourthTick)
{
    ASSERT_TRUE(DeferredReleaseQueue::Create(nullptr));
    DeferredReleaseQueue* queue = DeferredReleaseQueue::Get();
    const uint64_t before = GpuMemoryStatistics::Accounted(7, GpuObjectKind::kBuffer);
    GpuResource* plain = MakeListedResource("plain", false, 1000);
    GpuResource* staged = MakeListedResource("staged", true, 24);
    EXPECT_EQ(GpuMemoryStatistics::Accounted(7, GpuObjectKind::kBuffer), before + 1024);
    ASSERT_EQ(plain->AddRef(), 1);
    EXPECT_EQ(plain->Release(), 2);  // not the last reference: nothing happens
    EXPECT_EQ(plain->Release(), 1);
    EXPECT_EQ(staged->Release(), 1);
    EXPECT_EQ(GpuLiveList::Tail(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"unscheduled plain", "unscheduled staged"}));
    g_events.clear();

    queue->Tick();
    EXPECT_EQ(g_events, std::vector<std::string>{"prepared staged"});
    queue->Tick();
    queue->Tick();
    EXPECT_EQ(g_events.size(), 1u);
    queue->Tick();
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(GpuMemoryStatistics::Accounted(7, GpuObjectKind::kBuffer), before);
}

TEST_F(GpuObjectTest, HandlesAreDestroyedOnTheReleasePool)
{
    JobWorkerPool releasePool;
    ASSERT_TRUE(releasePool.Start(host::kThreadPriorityLowest, 1, 0));
    ASSERT_TRUE(DeferredReleaseQueue::Create(&releasePool));
    DeferredReleaseQueue* queue = DeferredReleaseQueue::Get();
    std::atomic<int> destroyed{0};
    class CountedObject : public GpuObject {
    public:
        explicit CountedObject(std::atomic<int>* counter) : GpuObject(GpuObjectKind::kOther, 0), m_counter(counter) {}
        ~CountedObject() override { m_counter->fetch_add(1); }
        std::atomic<int>* m_counter;
    };
    auto* object = NewGpuObject<CountedObject>(&destroyed);
    GpuObject::AddToLiveList(object);
    object->Release();
    for (int tick = 0; tick < 3; ++tick) {
        queue->Tick();
        releasePool.WaitIdle();
        EXPECT_EQ(destroyed.load(), 0) << tick;
    }
    queue->Tick();
    releasePool.WaitIdle();
    EXPECT_EQ(destroyed.load(), 1);
    queue->Flush();
    DeferredReleaseQueue::Destroy();
}

TEST_F(GpuObjectTest, MainThreadObjectsDieOnTheMainThreadAtTheFourthTick)
{
    JobWorkerPool releasePool;
    ASSERT_TRUE(releasePool.Start(host::kThreadPriorityLowest, 1, 0));
    ASSERT_TRUE(DeferredReleaseQueue::Create(&releasePool));
    DeferredReleaseQueue* queue = DeferredReleaseQueue::Get();
    std::atomic<int> destroyed{0};
    std::thread::id destroyer;
    class MainThreadObject : public GpuObject {
    public:
        MainThreadObject(std::atomic<int>* counter, std::thread::id* thread)
            : GpuObject(GpuObjectKind::kOther, 0), m_counter(counter), m_thread(thread)
        {
        }
        ~MainThreadObject() override
        {
            *m_thread = std::this_thread::get_id();
            m_counter->fetch_add(1);
        }
        bool ReleasesOnMainThread() const override { return true; }
        std::atomic<int>* m_counter;
        std::thread::id* m_thread;
    };
    auto* object = NewGpuObject<MainThreadObject>(&destroyed, &destroyer);
    GpuObject::AddToLiveList(object);
    object->Release();
    EXPECT_EQ(GpuLiveList::Tail(), nullptr);
    for (int tick = 0; tick < 3; ++tick) {
        queue->Tick();
        releasePool.WaitIdle();
        EXPECT_EQ(destroyed.load(), 0) << tick;
    }
    queue->Tick();
    EXPECT_EQ(destroyed.load(), 1);  // no wait for the pool: the tick itself destroyed it
    EXPECT_EQ(destroyer, std::this_thread::get_id());
    queue->Flush();
    DeferredReleaseQueue::Destroy();

    // Without the queue it goes at once.
    object = NewGpuObject<MainThreadObject>(&destroyed, &destroyer);
    GpuObject::AddToLiveList(object);
    object->Release();
    EXPECT_EQ(destroyed.load(), 2);
}

TEST_F(GpuObjectTest, AfterTheQueueIsGoneReleasesDestroyAtOnce)
{
    ASSERT_TRUE(DeferredReleaseQueue::Create(nullptr));
    DeferredReleaseQueue::Get()->Flush();
    DeferredReleaseQueue::Destroy();
    GpuResource* resource = MakeListedResource("late", false);
    resource->Release();
    EXPECT_EQ(g_events, std::vector<std::string>{"contents late"});
}

TEST_F(GpuObjectTest, ListUnlinksAndWalksNewestFirst)
{
    auto* a = NewGpuObject<RecordingObject>("a");
    auto* b = NewGpuObject<RecordingObject>("b");
    auto* c = NewGpuObject<RecordingObject>("c");
    auto* never = NewGpuObject<RecordingObject>("never");
    GpuObject::AddToLiveList(a);
    GpuObject::AddToLiveList(b);
    GpuObject::AddToLiveList(c);
    EXPECT_EQ(GpuLiveList::Count(), 3u);

    GpuObject::RemoveFromLiveList(never);  // never linked: nothing changes
    EXPECT_EQ(GpuLiveList::Count(), 3u);

    GpuLiveList::NotifyDeviceLost();
    EXPECT_EQ(g_events, (std::vector<std::string>{"lost c", "lost b", "lost a"}));

    GpuObject::RemoveFromLiveList(b);
    EXPECT_EQ(a->NewerInList(), c);
    EXPECT_EQ(c->OlderInList(), a);
    GpuObject::RemoveFromLiveList(c);
    EXPECT_EQ(GpuLiveList::Tail(), a);
    GpuObject::RemoveFromLiveList(a);
    EXPECT_EQ(GpuLiveList::Tail(), nullptr);

    // Unlinked but once live: the last release still goes the listed way (destroyed at once
    // here, without a queue).
    g_events.clear();
    for (GpuObject* object : {static_cast<GpuObject*>(a), static_cast<GpuObject*>(b),
                              static_cast<GpuObject*>(c), static_cast<GpuObject*>(never)})
        object->Release();
    EXPECT_EQ(g_events.size(), 4u);
}

TEST_F(GpuObjectTest, OneOfTwoThreadsDroppingTheLastReferencesReleases)
{
    for (int round = 0; round < 200; ++round) {
        g_events.clear();
        auto* object = NewGpuObject<RecordingObject>("x");
        GpuObject::AddToLiveList(object);
        object->AddRef();
        std::atomic<int> go{0};
        int32_t seen[2] = {};
        std::thread first([&] { while (go.load() == 0) {} seen[0] = object->Release(); });
        std::thread second([&] { while (go.load() == 0) {} seen[1] = object->Release(); });
        go.store(1);
        first.join();
        second.join();
        EXPECT_TRUE((seen[0] == 1 && seen[1] == 2) || (seen[0] == 2 && seen[1] == 1));
        ASSERT_EQ(g_events, std::vector<std::string>{"destroyed x"});
    }
}

}  // namespace
