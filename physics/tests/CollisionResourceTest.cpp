#include "physics/CollisionResource.h"
#include "data/resource/ResourceResults.h"
#include "physics/CollisionResourceInstances.h"
#include "physics/InstanceCache.h"
#include "physics/ShapeDescs.h"
#include "physics/ShapeTagMap.h"
#include "tools/content/PhysicsFileWriter.h"

#include "PhysicsTestModule.h"
#include "host/kit/kit_shape.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kRequestValue = 0x1230;

CollisionFilter Filter(uint32_t group, uint32_t membership, uint64_t collideWith)
{
    CollisionFilter f;
    f.group = group;
    f.membership = membership;
    f.collideWith = collideWith;
    return f;
}

BodyShapeDesc ResourceDesc(const std::vector<CollisionFilter>& table, float sx = 1.0f, float sy = 1.0f, float sz = 1.0f)
{
    BodyShapeDesc desc;
    desc.kind = BodyShapeDesc::kResource;
    desc.scale[0] = sx;
    desc.scale[1] = sy;
    desc.scale[2] = sz;
    desc.filterTable = table.data();
    desc.tableCount = static_cast<int32_t>(table.size());
    return desc;
}

std::vector<CollisionFileChild> Children(std::initializer_list<uint64_t> slots)
{
    std::vector<CollisionFileChild> children;
    float x = 0.0f;
    for (uint64_t slot : slots) {
        CollisionFileChild child;
        child.offset[0] = x;
        child.filterSlot = slot;
        children.push_back(child);
        x += 2.0f;
    }
    return children;
}

class CollisionResourceTest : public ::testing::Test {
protected:
    // Loads the bytes; the load's result.
    Result Load(const std::vector<uint8_t>& bytes) { return resource.LoadFromMemoryNow(bytes.data(), bytes.size()); }
    CollisionResourceInstances& Instances() { return *resource.Instances(); }

    PhysicsTestModule module;
    CollisionResource resource;
};

TEST_F(CollisionResourceTest, ALoadedFileHandsOutOneCachedInstancePerScaleAndTable)
{
    ASSERT_EQ(Load(WriteCollisionFile(Children({0, 1, 2}))), kResultOk);
    EXPECT_EQ(resource.State(), CollisionResource::kStateLoaded);
    ASSERT_NE(resource.Instances(), nullptr);
    EXPECT_EQ(resource.Provider(), resource.Instances());
    EXPECT_EQ(Instances().SourceChildCount(), 3u);

    const std::vector<CollisionFilter> table = {Filter(0, 0x2, 0x10), Filter(5, 0x4, 0x20), Filter(0, 0x8, 0x40)};
    kit::Shape* a = Instances().GetInstance(kRequestValue, ResourceDesc(table));
    // Its own cache entry (the cache tells scales apart by 1e-7) but built at the source scale.
    kit::Shape* b = Instances().GetInstance(kRequestValue, ResourceDesc(table, 1.0f, 1.000005f, 1.0f));
    kit::Shape* scaled = Instances().GetInstance(kRequestValue, ResourceDesc(table, 1.0f, 1.00002f, 1.0f));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled, a);
    ASSERT_EQ(a->ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a->ChildTransform(i).scale.y, 1.0f);
        EXPECT_FLOAT_EQ(b->ChildTransform(i).scale.y, 1.0f) << "within 1e-5 of 1: the source scale";
        EXPECT_FLOAT_EQ(scaled->ChildTransform(i).scale.y, 1.00002f) << "every instance is rescaled";
        EXPECT_EQ(a->ChildTag(i), 1) << "the codec finds each child's filter by tag 1";
    }
    // The compound: surface 255 and the combined filter (memberships and layers ORed, the last
    // non-zero group: 5 of the groups 0, 5, 0).
    CollisionFilter combined = Filter(5, 0xE, 0x70);
    EXPECT_EQ(SurfaceAttributeOf(a->UserData()), 255u);
    EXPECT_EQ(FilterWordOf(a->UserData()), combined.ToFilterWord());
    EXPECT_EQ(FilterWordOf(a->UserData()) & kFilterGroupMask, 5u);
    uint64_t mapValue = 0;
    ASSERT_TRUE(a->GetProperty(kShapeTagMapProperty, &mapValue));
    const auto* map = reinterpret_cast<const ShapeTagMap*>(static_cast<uintptr_t>(mapValue));
    CollisionFilterWord word = 0;
    ASSERT_TRUE(map->Find(1, &word));
    EXPECT_EQ(word, table[1].ToFilterWord());
    EXPECT_EQ(Instances().Cache().EntryCount(), 3u);

    for (kit::Shape* held : {a, b, scaled}) {
        Instances().ReleaseInstance(held);
        held->RemoveReference();
    }
    EXPECT_EQ(Instances().Cache().EntryCount(), 0u) << "the last holder gives the entry up";
}

TEST_F(CollisionResourceTest, RequestsMatchByPackedFilterWordsAndTableLength)
{
    ASSERT_EQ(Load(WriteCollisionFile(Children({0, 1}))), kResultOk);
    // Group bits above bit 3 and membership bits outside 1 to 10 do not reach the word.
    const std::vector<CollisionFilter> plain = {Filter(3, 0x2, 0x10), Filter(5, 0x4, 0x20)};
    const std::vector<CollisionFilter> dropped = {Filter(0x13, 0x2 | 0x1000, 0x10), Filter(5, 0x4 | 0x1, 0x20)};
    const std::vector<CollisionFilter> longer = {plain[0], plain[1], Filter(1, 0, 0)};
    kit::Shape* a = Instances().GetInstance(kRequestValue, ResourceDesc(plain));
    kit::Shape* b = Instances().GetInstance(kRequestValue, ResourceDesc(dropped));
    kit::Shape* c = Instances().GetInstance(kRequestValue, ResourceDesc(longer));
    kit::Shape* d = Instances().GetInstance(kRequestValue + 1, ResourceDesc(plain));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "tables of different lengths never match";
    EXPECT_NE(a, d) << "nor do different request values";
    EXPECT_EQ(FilterWordOf(a->UserData()) & kFilterGroupMask, 5u) << "groups 3, 5 give 5";
    kit::Shape* uncached = Instances().CreateInstance(kRequestValue, ResourceDesc(plain));
    ASSERT_NE(uncached, nullptr);
    EXPECT_NE(uncached, a) << "CreateInstance builds a compound of the caller's own";
    uncached->RemoveReference();
    for (kit::Shape* held : {a, b, c, d}) {
        Instances().ReleaseInstance(held);
        held->RemoveReference();
    }
    EXPECT_EQ(Instances().Cache().EntryCount(), 0u);
}

TEST_F(CollisionResourceTest, BadFilterSlotsAndMissingTablesGiveNoInstanceAndLeaveNoEntry)
{
    struct Case {
        const char* what;
        std::vector<uint64_t> slots;
        size_t tableSize;
    };
    const Case cases[] = {
        {"slot past the table", {0, 3}, 3},
        {"slot with high user-data bits only counts its low half", {0, (7ull << 32) | 9}, 3},
        {"no table", {0}, 0},
    };
    for (const Case& c : cases) {
        CollisionResource local;
        std::vector<CollisionFileChild> children;
        for (uint64_t slot : c.slots) {
            CollisionFileChild child;
            child.filterSlot = slot;
            children.push_back(child);
        }
        const std::vector<uint8_t> bytes = WriteCollisionFile(children);
        ASSERT_EQ(local.LoadFromMemoryNow(bytes.data(), bytes.size()), kResultOk) << c.what;
        const std::vector<CollisionFilter> table(c.tableSize, Filter(1, 2, 4));
        EXPECT_EQ(local.Instances()->GetInstance(kRequestValue, ResourceDesc(table)), nullptr) << c.what;
        EXPECT_EQ(local.Instances()->CreateInstance(kRequestValue, ResourceDesc(table)), nullptr) << c.what;
        EXPECT_EQ(local.Instances()->Cache().EntryCount(), 0u) << c.what;
        EXPECT_EQ(local.Instances()->Cache().PendingCount(), 0u) << c.what;
    }
    // A slot of 255 or more is refused by the file's reader already: the load fails.
    const std::vector<uint8_t> slot255 = WriteCollisionFile(Children({0, 255}));
    CollisionResource refused;
    EXPECT_EQ(refused.LoadFromMemoryNow(slot255.data(), slot255.size()), kResultResourceBadArgument);
    EXPECT_EQ(refused.Provider(), nullptr);
    // More than 255 children: no instance.
    std::vector<CollisionFileChild> many(256);
    const std::vector<uint8_t> bytes = WriteCollisionFile(many);
    CollisionResource big;
    ASSERT_EQ(big.LoadFromMemoryNow(bytes.data(), bytes.size()), kResultOk);
    const std::vector<CollisionFilter> table(1, Filter(1, 2, 4));
    EXPECT_EQ(big.Instances()->GetInstance(kRequestValue, ResourceDesc(table)), nullptr);
    EXPECT_EQ(big.Instances()->Cache().EntryCount(), 0u);
}

TEST_F(CollisionResourceTest, BadDataFailsTheLoadAndKeepsTheInvalidTag)
{
    EXPECT_EQ(resource.OnDataLoaded(), kResultResourceBadArgument) << "no data";
    EXPECT_EQ(resource.State(), CollisionResource::kStateInvalid);

    std::vector<uint8_t> bytes = WriteCollisionFile(Children({0}));
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2),  // truncated
        std::vector<uint8_t>(64, 0xAB),                                         // not a container
        WriteSkeletonFile("s", {{"root", -1, {0, 0, 0}}}),                     // no compound
    };
    for (const std::vector<uint8_t>& data : bad) {
        CollisionResource local;
        EXPECT_EQ(local.LoadFromMemoryNow(data.data(), data.size()), kResultResourceBadArgument);
        EXPECT_EQ(local.State(), CollisionResource::kStateInvalid);
        EXPECT_EQ(local.Provider(), nullptr);
    }
    // The copying path (bytes not 16-byte aligned) reads the same file.
    std::vector<uint8_t> shifted(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
    CollisionResource unaligned;
    EXPECT_EQ(unaligned.LoadFromMemoryNow(shifted.data() + 1, bytes.size()), kResultOk);
    EXPECT_EQ(unaligned.State(), CollisionResource::kStateLoaded);
    unaligned.Unload();
    EXPECT_EQ(unaligned.State(), CollisionResource::kStateInvalid);
    EXPECT_EQ(unaligned.Provider(), nullptr);
}

TEST_F(CollisionResourceTest, AProviderThatCannotBeMadeFailsTheLoad)
{
    // Without the physics module's heaps the provider cannot be allocated: that is a failed
    // load (it used to answer success with no provider).
    PhysicsModule::Stop();
    const std::vector<uint8_t> bytes = WriteCollisionFile(Children({0}));
    EXPECT_EQ(resource.LoadFromMemoryNow(bytes.data(), bytes.size()), kResultResourceBadArgument);
    EXPECT_EQ(resource.State(), CollisionResource::kStateInvalid);
    EXPECT_EQ(resource.Provider(), nullptr);
    EXPECT_EQ(resource.GetResultState(), Resource::kResultFailed);
}

// A builder that counts its builds, can fail, and waits a little so callers meet.
class SlowBuilder final : public InstanceBuilder {
public:
    explicit SlowBuilder(bool fail) : m_fail(fail) {}
    kit::Shape* BuildInstance(const InstanceRequest&) override
    {
        builds.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_fail ? nullptr : kit::MakeBox(kit::Vec4(1, 1, 1));
    }
    std::atomic<int> builds{0};

private:
    bool m_fail;
};

InstanceRequest Request(float scale)
{
    InstanceRequest request;
    request.scale[0] = request.scale[1] = request.scale[2] = scale;
    request.hashPoint[0] = request.hashPoint[1] = request.hashPoint[2] = scale;
    request.table.push_back(Filter(1, 2, 4));
    return request;
}

TEST_F(CollisionResourceTest, CallersOfOneRequestWaitForOneBuild)
{
    for (bool fail : {false, true}) {
        for (bool direct : {false, true}) {
            InstanceCache cache;
            ASSERT_TRUE(cache.Start(module.Heap()));
            cache.SetDirectModeForTesting(direct);
            SlowBuilder builder(fail);
            std::vector<InstanceCacheEntry*> got(6, nullptr);
            std::vector<std::thread> threads;
            for (size_t i = 0; i < got.size(); ++i)
                threads.emplace_back([&, i] { got[i] = cache.Acquire(Request(1.0f), builder); });
            for (std::thread& t : threads)
                t.join();
            EXPECT_EQ(cache.PendingCount(), 0u);
            if (fail) {
                // Every waiter of a failed build goes away empty; nothing is cached and the
                // record's hold of a result that never came is not dropped from a null entry.
                for (InstanceCacheEntry* entry : got)
                    EXPECT_EQ(entry, nullptr);
                EXPECT_EQ(cache.EntryCount(), 0u);
                EXPECT_GE(builder.builds.load(), 1);
                continue;
            }
            EXPECT_EQ(builder.builds.load(), 1) << "direct " << direct;
            for (InstanceCacheEntry* entry : got)
                EXPECT_EQ(entry, got[0]);
            EXPECT_EQ(got[0]->useCount, 6);
            InstanceCacheEntry* first = got[0];
            cache.Release(&got[0]);
            EXPECT_EQ(got[0], nullptr);
            cache.Release(&got[0]);  // cleared: nothing happens
            EXPECT_EQ(first->useCount, 5);
            for (InstanceCacheEntry*& entry : got)
                cache.Release(&entry);
            EXPECT_EQ(cache.EntryCount(), 0u);
        }
    }
}

}  // namespace
