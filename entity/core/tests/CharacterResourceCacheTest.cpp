#include "entity/core/CharacterResourceCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/resource/ResourceRequestSet.h"
#include "data/resource/ResourceRequestList.h"

namespace {

// A cache over kind requests of its own, recording its calls.
class TestCache final : public CharacterResourceCache {
public:
    bool makeRequests = true;
    bool ready = true;
    std::vector<std::string> calls;

protected:
    ResourceRequestSet* Create(const CharacterResourceKey& key) override
    {
        calls.push_back("create " + std::to_string(key.originId));
        return makeRequests ? new ResourceRequestSet(4) : nullptr;
    }
    void OnReleased(const CharacterResourceKey& key, ResourceRequestSet*) override
    {
        calls.push_back("released " + std::to_string(key.originId));
    }
    void OnMissing(const CharacterResourceKey& key) override { calls.push_back("missing " + std::to_string(key.originId)); }
    bool IsReady(const CharacterResourceKey&) override { return ready; }
};

TEST(CharacterResourceCacheTest, CountsReferencesPerKey)
{
    TestCache cache;
    const CharacterResourceKey key{0x01000005, 2, 0};
    EXPECT_TRUE(cache.Acquire(key));
    EXPECT_FALSE(cache.Acquire(key));
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_EQ(cache.GetReferenceCount(key), 2u);
    EXPECT_FALSE(cache.Release(key, false));
    EXPECT_TRUE(cache.Release(key, false));
    EXPECT_EQ(cache.calls, (std::vector<std::string>{"create 16777221", "released 16777221"}));
    EXPECT_FALSE(cache.Release(key, false)) << "absent";

    cache.Acquire(key);
    cache.Acquire(key);
    cache.Acquire(key);
    EXPECT_TRUE(cache.Release(key, true)) << "forced: whatever the count";
    EXPECT_EQ(cache.GetEntryCount(), 0u);
}

TEST(CharacterResourceCacheTest, OptionByteMakesADifferentSet)
{
    TestCache cache;
    cache.Acquire({0x01000005, 2, 0});
    cache.Acquire({0x01000005, 2, 1});
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_TRUE(CharacterResourceKey({1, 9, 9}) < CharacterResourceKey({2, 0, 0}));
    EXPECT_TRUE(CharacterResourceKey({1, 2, 0}) < CharacterResourceKey({1, 2, 1}));
}

TEST(CharacterResourceCacheTest, LoadedNeedsTheFilesAndTheManagers)
{
    TestCache cache;
    const CharacterResourceKey key{0x01000005, 0, 0};
    EXPECT_FALSE(cache.IsLoaded(key, true));
    EXPECT_EQ(cache.calls.back(), "missing 16777221");
    cache.Acquire(key);
    EXPECT_FALSE(cache.IsLoaded(key, false)) << "files still loading, managers ready";
    cache.FindRequest(key)->SetComplete(true);
    EXPECT_TRUE(cache.IsLoaded(key, false));
    cache.ready = false;
    EXPECT_FALSE(cache.IsLoaded(key, false));

    // A set without a request counts as loaded once the managers are ready.
    cache.makeRequests = false;
    cache.ready = true;
    const CharacterResourceKey bare{0x02000009, 0, 0};
    cache.Acquire(bare);
    EXPECT_EQ(cache.FindRequest(bare), nullptr);
    EXPECT_TRUE(cache.IsLoaded(bare, false));
}

TEST(CharacterResourceRefTest, EmptyReferencesAreReadyAndAcquireNothing)
{
    CharacterResourceRef reference;
    EXPECT_TRUE(reference.IsEmpty());
    EXPECT_TRUE(reference.IsReady());
    reference.Assign(CharacterResourceKey{0, 5, 1});
    EXPECT_TRUE(reference.IsEmpty());
}

}  // namespace
