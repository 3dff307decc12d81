#include "game/world/WorldObject.h"

#include <cstdint>
#include <map>

#include <gtest/gtest.h>

#include "story/CharacterClipFactory.h"
#include "story/TimelineTypeContext.h"

namespace {

// An allocation interface that records what it hands out and what comes back.
class RecordingAllocator final : public AllocatorRef {
public:
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override
    {
        void* block = m_backing.Allocate(size, alignment, info);
        if (block != nullptr) {
            m_live[block] = size;
            lastAlignment = alignment;
        }
        return block;
    }
    void* AllocateDefault(uint64_t size, void** info) override { return Allocate(size, 8, info); }
    void Free(void* pointer, uint64_t size) override
    {
        auto it = m_live.find(pointer);
        ASSERT_NE(it, m_live.end()) << "freed a block this interface did not hand out";
        EXPECT_EQ(it->second, size) << "freed with a size other than the allocated one";
        m_live.erase(it);
        m_backing.Free(pointer, size);
        ++frees;
    }
    size_t Live() const { return m_live.size(); }

    uint64_t lastAlignment = 0;
    int frees = 0;

private:
    world_object_detail::DefaultAllocatorRef m_backing;
    std::map<void*, uint64_t> m_live;
};

class WorldObjectTest : public ::testing::Test {
protected:
    void SetUp() override { SetWorldObjectAllocator(&m_allocator); }
    void TearDown() override { SetWorldObjectAllocator(nullptr); }

    RecordingAllocator m_allocator;
};

TEST_F(WorldObjectTest, CreatedAlignedAndFreedWithItsSize)
{
    g_characterTimelineContext = CreateWorldObject<TimelineTypeContext>();
    ASSERT_NE(g_characterTimelineContext, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_characterTimelineContext) % 64, 0u);
    EXPECT_EQ(m_allocator.lastAlignment, kWorldObjectAlignment);
    EXPECT_EQ(m_allocator.Live(), 1u);

    // Through the world-system interface, as the destroy pass reaches it.
    WorldSystem* system = g_characterTimelineContext;
    DestroyWorldObject(system);
    EXPECT_EQ(g_characterTimelineContext, nullptr) << "the destructor clears the global";
    EXPECT_EQ(m_allocator.Live(), 0u);
    EXPECT_EQ(m_allocator.frees, 1);
}

TEST_F(WorldObjectTest, SkipFreeClearsTheGlobalButKeepsTheMemory)
{
    g_eventTimelineContext = CreateWorldObject<TimelineTypeContext>();
    TimelineTypeContext* object = g_eventTimelineContext;
    DestroyWorldObject(object, kWorldObjectFree | kWorldObjectSkipFree);
    EXPECT_EQ(g_eventTimelineContext, nullptr);
    EXPECT_EQ(m_allocator.frees, 0);
    EXPECT_EQ(m_allocator.Live(), 1u);
    m_allocator.Free(object, sizeof(TimelineTypeContext));

    // Without the free bit the memory stays as well.
    g_eventTimelineContext = CreateWorldObject<TimelineTypeContext>();
    object = g_eventTimelineContext;
    DestroyWorldObject(object, 0);
    EXPECT_EQ(g_eventTimelineContext, nullptr);
    EXPECT_EQ(m_allocator.Live(), 1u);
    m_allocator.Free(object, sizeof(TimelineTypeContext));
}

TEST_F(WorldObjectTest, DeleteThroughASecondaryInterfaceReturnsTheWholeObject)
{
    g_characterClipFactory = CreateWorldObject<CharacterClipFactory>();
    TimelineClipFactory* clips = g_characterClipFactory;
    ASSERT_NE(static_cast<void*>(clips), static_cast<void*>(g_characterClipFactory))
        << "the clip interface lies inside the object";
    delete clips;
    EXPECT_EQ(g_characterClipFactory, nullptr);
    EXPECT_EQ(m_allocator.Live(), 0u) << "freed from the object's start with its full size";
}

TEST_F(WorldObjectTest, ObjectsKeepTheInterfaceTheyCameFrom)
{
    g_characterTimelineContext = CreateWorldObject<TimelineTypeContext>();
    SetWorldObjectAllocator(nullptr);
    DestroyWorldObject(g_characterTimelineContext);
    EXPECT_EQ(m_allocator.Live(), 0u);
}

TEST_F(WorldObjectTest, FailedAllocationGivesNull)
{
    class EmptyAllocator final : public AllocatorRef {
    public:
        void* Allocate(uint64_t, uint64_t, void**) override { return nullptr; }
        void* AllocateDefault(uint64_t, void**) override { return nullptr; }
        void Free(void*, uint64_t) override {}
    } empty;
    SetWorldObjectAllocator(&empty);
    EXPECT_EQ(CreateWorldObject<TimelineTypeContext>(), nullptr);
}

}  // namespace
