#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "entity/scene/AllocatorVector.h"
#include "entity/scene/ItemRecord.h"
#include "entity/scene/NodeElements.h"
#include "entity/scene/RefList.h"
#include "entity/scene/TreeMap.h"
#include "platform/core/RefCountedObject.h"

namespace {

// Hands out C-heap blocks and checks that every free names a live block with its size; can be
// told to refuse.
class CountingAllocatorRef final : public AllocatorRef {
public:
    void* Allocate(uint64_t size, uint64_t, void** info) override
    {
        if (info != nullptr) {
            *info = nullptr;
        }
        if (refuse) {
            return nullptr;
        }
        void* block = std::malloc(size_t(size));
        live[block] = size;
        ++allocations;
        return block;
    }
    void* AllocateDefault(uint64_t size, void** info) override { return Allocate(size, 8, info); }
    void Free(void* pointer, uint64_t size) override
    {
        auto it = live.find(pointer);
        ASSERT_NE(it, live.end()) << "free of a block this allocator did not give";
        EXPECT_EQ(it->second, size);
        live.erase(it);
        std::free(pointer);
    }
    std::map<void*, uint64_t> live;
    uint32_t allocations = 0;
    bool refuse = false;
};

// Appends its name to a shared log when destroyed.
class LoggedItem final : public RecordItem {
public:
    LoggedItem(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~LoggedItem() override { m_log->push_back(m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class CountedObject final : public RefCountedObject {
public:
    explicit CountedObject(int* destroyed) : m_destroyed(destroyed) {}

protected:
    void Destroy() override
    {
        ++*m_destroyed;
        delete this;
    }

private:
    int* m_destroyed;
};

TEST(AllocatorVectorTest, GrowsByHalfItsSizeOrToTheWantedSize)
{
    CountingAllocatorRef allocator;
    AllocatorVector<int> vector(&allocator);
    ASSERT_EQ(vector.Resize(4), kResultOk);
    EXPECT_EQ(vector.Capacity(), 4u);
    ASSERT_EQ(vector.Resize(5), kResultOk);
    EXPECT_EQ(vector.Capacity(), 6u) << "size 4 grows to 4 + 4 / 2";
    ASSERT_EQ(vector.Resize(20), kResultOk);
    EXPECT_EQ(vector.Capacity(), 20u);
    ASSERT_EQ(vector.Reserve(32), kResultOk);
    EXPECT_EQ(vector.Capacity(), 32u) << "a reserve takes exactly what it is asked";
    EXPECT_EQ(vector.Size(), 20u);
    vector.Destroy();
    EXPECT_TRUE(allocator.live.empty());
}

TEST(AllocatorVectorTest, KeepsElementsAcrossGrowthAndRefusals)
{
    CountingAllocatorRef allocator;
    AllocatorVector<int> vector(&allocator);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(vector.PushBack(i), kResultOk);
    }
    EXPECT_EQ(vector.Resize(0x100000000ull), kMemoryLengthError);
    EXPECT_EQ(vector.Reserve(0x100000000ull), kMemoryLengthError);
    allocator.refuse = true;
    EXPECT_EQ(vector.Resize(100), kMemoryOutOfMemory);
    ASSERT_EQ(vector.Size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(vector[uint32_t(i)], i);
    }
    allocator.refuse = false;
}

TEST(AllocatorVectorTest, NewSpawnPointEntriesAreNeverUsed)
{
    CountingAllocatorRef allocator;
    AllocatorVector<RespawnElement::SpawnPoint> points(&allocator);
    ASSERT_EQ(points.Resize(3), kResultOk);
    for (const RespawnElement::SpawnPoint& point : points) {
        EXPECT_EQ(point.score, 0.0f);
        EXPECT_EQ(point.valid, 0);
        EXPECT_EQ(point.sinceUse, 10000.0f);
        EXPECT_EQ(point.spare, 0);
    }
    EXPECT_EQ(sizeof(RespawnElement::SpawnPoint), 16u);
}

TEST(AllocatorVectorTest, ItemRecordsMoveTheirItemsAndDestroyThemInReverse)
{
    CountingAllocatorRef allocator;
    std::vector<std::string> log;
    {
        AllocatorVector<ItemRecord> records(&allocator);
        ASSERT_EQ(records.Resize(1), kResultOk);
        EXPECT_EQ(records[0].count, 0u);
        records[0].Add(std::make_unique<LoggedItem>(&log, "a"));
        records[0].Add(std::make_unique<LoggedItem>(&log, "b"));
        records[0].tail[31] = 7;
        ASSERT_EQ(records.Resize(8), kResultOk);  // moves the record into a new block
        EXPECT_TRUE(log.empty()) << "moving a record keeps its items alive";
        EXPECT_EQ(records[0].count, 2u);
        EXPECT_EQ(records[0].tail[31], 7);
        records[1].Add(std::make_unique<LoggedItem>(&log, "c"));
        for (uint32_t i = 0; i < ItemRecord::kMaxItems - 1; ++i) {
            records[1].Add(std::make_unique<LoggedItem>(&log, "d"));
        }
        EXPECT_FALSE(records[1].Add(std::make_unique<LoggedItem>(&log, "e"))) << "a fifth item is not taken";
        log.clear();
        records.Destroy();
        EXPECT_EQ(log, (std::vector<std::string>{"d", "d", "d", "c", "b", "a"}));
    }
    EXPECT_TRUE(allocator.live.empty());
}

TEST(TreeMapTest, NodesComeFromItsAllocatorAndDestroyFreesThemAll)
{
    CountingAllocatorRef allocator;
    TreeMap<int, int> map(&allocator);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(map.Set((i * 37) % 50, i));
    }
    EXPECT_EQ(map.Size(), 50u);
    EXPECT_EQ(allocator.live.size(), 50u);
    ASSERT_NE(map.Find(37), nullptr);
    EXPECT_EQ(*map.Find(37), 1);
    int previous = -1;
    for (const auto& [key, value] : map) {
        EXPECT_GT(key, previous) << "kept in key order";
        previous = key;
    }
    allocator.refuse = true;
    EXPECT_FALSE(map.Set(1000, 1)) << "a refused node is reported, not thrown";
    allocator.refuse = false;
    map.Destroy();
    EXPECT_TRUE(allocator.live.empty());
    EXPECT_TRUE(map.Set(1, 1)) << "usable after Destroy";
}

TEST(RefListTest, HoldsOneReferencePerNodeAndDestroyReleasesThem)
{
    CountingAllocatorRef allocator;
    int destroyed = 0;
    auto* first = new CountedObject(&destroyed);
    auto* second = new CountedObject(&destroyed);
    {
        RefList<CountedObject> list(&allocator);
        ASSERT_TRUE(list.PushFront(first));
        ASSERT_TRUE(list.PushFront(second));
        EXPECT_FALSE(list.PushFront(nullptr));
        EXPECT_EQ(first->ReferenceCount(), 2);
        first->Release();  // the list's reference keeps it
        EXPECT_EQ(destroyed, 0);
        EXPECT_TRUE(list.Remove(second));
        EXPECT_EQ(second->ReferenceCount(), 1);
        EXPECT_EQ(list.Size(), 1u);
    }
    EXPECT_EQ(destroyed, 1) << "the list's last reference of the first object went with it";
    EXPECT_TRUE(allocator.live.empty());
    second->Release();
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
