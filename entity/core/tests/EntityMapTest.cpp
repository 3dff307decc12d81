#include "entity/core/EntityMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

Entity* Fake(uint32_t n)
{
    return reinterpret_cast<Entity*>(static_cast<uintptr_t>(n) * 64);
}

TEST(EntityMapTest, InsertFindEraseKeepProbeRunsWhole)
{
    EntityMap map(64);
    EXPECT_EQ(map.GetSlotCount(), 128u);
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_FALSE(map.Insert(0, Fake(1)));
    for (uint32_t i = 1; i <= 64; ++i) {
        ASSERT_TRUE(map.Insert(0x02000000 + i, Fake(i)));
    }
    EXPECT_FALSE(map.Insert(0x02000001, Fake(9))) << "present already";
    // Erasing every other entry shifts later ones back; all the rest stay findable.
    for (uint32_t i = 1; i <= 64; i += 2) {
        ASSERT_TRUE(map.Erase(0x02000000 + i));
    }
    EXPECT_FALSE(map.Erase(0x02000001));
    for (uint32_t i = 1; i <= 64; ++i) {
        EXPECT_EQ(map.Find(0x02000000 + i), i % 2 == 0 ? Fake(i) : nullptr) << i;
    }
    EXPECT_EQ(map.Size(), 32u);
    uint32_t visited = 0;
    map.ForEach([&](EntityId id, Entity* entity) {
        EXPECT_EQ(entity, Fake(id - 0x02000000));
        ++visited;
    });
    EXPECT_EQ(visited, 32u);
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Find(0x02000002), nullptr);
}

// Readers on eight threads look up entries that stay in the map the whole time while the main
// thread inserts and erases others around them (shifting entries back on every erase). A reader
// must never miss a stable entry nor see another entry's record.
TEST(EntityMapTest, ConcurrentReadersNeverMissStableEntries)
{
    constexpr uint32_t kStable = 2000;
    constexpr uint32_t kChurn = 2000;
    // Sized tight (4096 slots for up to 4000 entries): long probe runs, so that every erase
    // shifts many entries past the readers.
    EntityMap map(2731);
    ASSERT_EQ(map.GetSlotCount(), 4096u);
    for (uint32_t i = 0; i < kStable; ++i) {
        ASSERT_TRUE(map.Insert(0x02000001 + 2 * i, Fake(2 * i + 1)));
    }
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> misses{0};
    std::atomic<uint64_t> wrong{0};
    std::atomic<uint64_t> lookups{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            uint32_t i = static_cast<uint32_t>(t) * 97;
            uint64_t done = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                i = (i + 1) % kStable;
                Entity* found = map.Find(0x02000001 + 2 * i);
                if (found == nullptr) {
                    misses.fetch_add(1);
                } else if (found != Fake(2 * i + 1)) {
                    wrong.fetch_add(1);
                }
                const uint32_t churnId = 0x02000002 + 2 * (i % kChurn);
                Entity* churned = map.Find(churnId);
                if (churned != nullptr && churned != Fake(churnId - 0x02000000)) {
                    wrong.fetch_add(1);
                }
                ++done;
            }
            lookups.fetch_add(done);
        });
    }
    for (int round = 0; round < 300; ++round) {
        for (uint32_t i = 0; i < kChurn; ++i) {
            map.Insert(0x02000002 + 2 * i, Fake(2 * i + 2));
        }
        for (uint32_t i = 0; i < kChurn; ++i) {
            map.Erase(0x02000002 + 2 * i);
        }
    }
    stop.store(true);
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_GT(lookups.load(), 0u);
    EXPECT_EQ(misses.load(), 0u);
    EXPECT_EQ(wrong.load(), 0u);
}

}  // namespace
