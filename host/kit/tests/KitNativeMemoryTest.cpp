// The kit's geometry and solver memory follows the runtime: kit memory while it runs, the C
// heap before and after. Each test here runs in a process of its own under CTest, so the
// counts it reads belong to it alone.
#include "host/kit/kit_query.h"
#include "host/kit/kit_runtime.h"
#include "host/kit/kit_world.h"

#include <gtest/gtest.h>
#include <thread>

namespace kit {
namespace {

class KitNativeMemory : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (Runtime::IsStarted())
            Runtime::Stop();
        checking.QuitThread(router);
    }

    // A world with a ground box and a stack of dynamic boxes, stepped until they touch.
    static std::unique_ptr<World> SteppedWorld()
    {
        std::unique_ptr<World> world = World::Create(WorldDesc{});
        ShapeRef ground = ShapeRef::Adopt(MakeBox(Vec4(20, 1, 20)));
        ShapeRef box = ShapeRef::Adopt(MakeBox(Vec4(0.5f, 0.5f, 0.5f)));
        BodyDesc d;
        d.shape = ground.Get();
        d.position[1] = -1.0;
        world->GetWriter().CreateBody(d, true);
        d.shape = box.Get();
        d.motion = MotionType::Dynamic;
        for (int i = 0; i < 20; ++i) {
            d.position[0] = (i % 5) * 1.5;
            d.position[1] = 0.5 + (i / 5) * 1.1;
            world->GetWriter().CreateBody(d, true);
        }
        for (int i = 0; i < 30; ++i)
            world->Step(1.0f / 60.0f);
        return world;
    }

    static int CountClosest(const World& world)
    {
        ShapeRef probe = ShapeRef::Adopt(MakeSphere(0.3f));
        AllHitsCollector<64> hits;
        ClosestPointsQuery q;
        q.shape = probe.Get();
        q.transform.translation = Vec4(0, 0.5f, 0);
        q.maxDistance = 2.0f;
        world.GetReader().ClosestPoints(q, hits);
        return hits.Count();
    }

    SystemBlockAllocator blocks;
    CheckingMemorySystem checking{blocks};
    MemoryRouter* router = checking.InitThread();
};

TEST_F(KitNativeMemory, WorldsMadeWhileTheRuntimeRunsLiveInKitMemory)
{
    ShapeRef before = ShapeRef::Adopt(MakeBox(Vec4(1, 1, 1)));  // C heap
    ASSERT_EQ(Runtime::NativeBlocksInKitMemory(), 0);
    ASSERT_TRUE(Runtime::Start(*router));
    const size_t idle = blocks.AllocatedSize();
    {
        std::unique_ptr<World> world = SteppedWorld();
        EXPECT_GT(Runtime::NativeBlocksInKitMemory(), 0);
        EXPECT_GT(blocks.AllocatedSize(), idle + 10000);
        EXPECT_GT(CountClosest(*world), 0);

        // A thread without a router allocates from the started memory system; one with its
        // own router from that router's heap. Both free back to where they took from.
        int plain = 0;
        std::thread([&] { plain = CountClosest(*world); }).join();
        int routed = 0;
        std::thread([&] {
            MemoryRouter* own = checking.InitThread();
            ThreadScope::Init(own);
            routed = CountClosest(*world);
            ShapeRef local = ShapeRef::Adopt(MakeSphere(1.0f));
            ThreadScope::Quit();
            checking.QuitThread(own);
        }).join();
        EXPECT_GT(plain, 0);
        EXPECT_EQ(routed, plain);
        before = ShapeRef();  // a C-heap block freed while the runtime runs
    }
    EXPECT_EQ(Runtime::NativeBlocksInKitMemory(), 0);
    ShapeRef during = ShapeRef::Adopt(MakeCapsule(Vec4(0, -1, 0), Vec4(0, 1, 0), 0.5f));
    EXPECT_GT(Runtime::NativeBlocksInKitMemory(), 0);
    Runtime::Stop();

    // After the stop new objects use the C heap; one made before is still freed into kit memory.
    const size_t stopped = blocks.AllocatedSize();
    {
        std::unique_ptr<World> world = SteppedWorld();
        EXPECT_EQ(blocks.AllocatedSize(), stopped);
    }
    during = ShapeRef();
    EXPECT_EQ(Runtime::NativeBlocksInKitMemory(), 0);
    EXPECT_EQ(checking.FaultCount(), 0u);
    EXPECT_TRUE(checking.LiveBlocks().empty());
}

TEST_F(KitNativeMemory, FreeListMemorySystemServesTheStep)
{
    SystemBlockAllocator freeListBlocks;
    FreeListMemorySystem freeList{freeListBlocks};
    MemoryRouter* main = freeList.InitThread();
    ASSERT_TRUE(Runtime::Start(*main));
    {
        std::unique_ptr<World> world = SteppedWorld();
        EXPECT_GT(freeList.SlabCount(), 0u);
        EXPECT_GT(Runtime::NativeBlocksInKitMemory(), 0);
    }
    EXPECT_EQ(Runtime::NativeBlocksInKitMemory(), 0);
    Runtime::Stop();
    freeList.QuitThread(main);
    freeList.CollectShared();
    EXPECT_EQ(freeList.SlabCount(), 0u);
}

}  // namespace
}  // namespace kit
