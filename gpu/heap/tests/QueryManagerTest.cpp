#include "gpu/heap/GpuQuerySlot.h"
#include "gpu/heap/QueryManager.h"
#include "gpu/object/GpuObject.h"
#include "host/gpu/QueryHeap.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <cstring>

namespace {

using namespace host::gpu;
using Allocator = host::gpu::Allocator;
using host::gpu::testing::DeviceFixture;

class QueryManagerTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_EQ(Allocator::Create(device, kAllocatorFlagDefaultPoolsNotZeroed, &allocator), kOk);
        manager = std::make_unique<QueryManager>();
        manager->Initialize(device, allocator);
    }
    void TearDown() override
    {
        manager.reset();
        allocator->Release();
        DeviceFixture::TearDown();
    }

    uint64_t Resolved(uint32_t index)
    {
        uint64_t value = 0;
        std::memcpy(&value, manager->PredicationBuffer(0)->Bytes() + index * 8, 8);
        return value;
    }

    Allocator* allocator = nullptr;
    std::unique_ptr<QueryManager> manager;
};

TEST_F(QueryManagerTest, QueriesCarryTheirPool)
{
    const int32_t timestamp = manager->AllocateQuery(QueryManager::kTimestampPool);
    const int32_t binary = manager->AllocateQuery(QueryManager::kBinaryOcclusionPool);
    EXPECT_EQ(timestamp, 0);
    EXPECT_EQ(binary, 0x20000000);
    EXPECT_EQ(manager->AllocateQuery(3), -1);
    manager->FreeQuery(binary);
    EXPECT_EQ(manager->Pool(QueryManager::kBinaryOcclusionPool)->LivePageCount(), 0u);

    // A query slot object gives its index back when destroyed.
    auto* slot = NewGpuObject<GpuQuerySlot>(manager.get(), manager->AllocateQuery(QueryManager::kOcclusionPool));
    EXPECT_EQ(manager->Pool(QueryManager::kOcclusionPool)->LivePageCount(), 1u);
    slot->Release();
    EXPECT_EQ(manager->Pool(QueryManager::kOcclusionPool)->LivePageCount(), 0u);
    manager->FreeQuery(timestamp);
}

TEST_F(QueryManagerTest, PredicatingOnAnUnresolvedQueryResolvesItFirst)
{
    const int32_t seen = manager->AllocateQuery(QueryManager::kBinaryOcclusionPool);
    const int32_t hidden = manager->AllocateQuery(QueryManager::kBinaryOcclusionPool);
    ASSERT_TRUE(manager->BeginFrame(0));
    EXPECT_EQ(manager->Capacity(), 1u);
    ASSERT_NE(manager->PredicationBuffer(0), nullptr);

    Resource* source = MakeResource(BufferDesc(16), HeapType::kUpload, kStateGenericRead, "source");
    Resource* target = MakeResource(BufferDesc(16), HeapType::kDefault, kStateCommon, "target");
    std::memset(source->Bytes(), 0x44, 16);

    CommandList* list = OpenList(CommandListType::kDirect, "worker 0");
    manager->BeginWorkerList(list);
    manager->QueryCommand(list, 0, 2, seen);
    manager->QueryCommand(list, 0, 1, seen);
    manager->QueryCommand(list, 0, 2, hidden);
    manager->QueryCommand(list, 0, 1, hidden);
    EXPECT_EQ(manager->PendingWord(0, 0), 0b11u);
    CloseAndExecute(direct, list);
    Finish(direct);
    // What draws between begin and end would have counted.
    auto* heap = manager->Pool(QueryManager::kBinaryOcclusionPool)->HeapOfPage(0);
    heap->Value(0) = 12;

    CommandList* next = OpenList(CommandListType::kDirect, "worker 0 again");
    manager->PredicationCommand(next, 0, 2, hidden, 1);  // EQUAL_ZERO on a query that saw nothing
    EXPECT_EQ(manager->PendingWord(0, 0), 0u);
    EXPECT_EQ(next->GetPredication().offset, 8u);
    EXPECT_EQ(next->GetPredication().op, PredicationOp::kEqualZero);
    next->CopyBufferRegion(target, 0, source, 0, 8);
    manager->PredicationCommand(next, 0, 2, seen, 1);
    next->CopyBufferRegion(target, 8, source, 8, 8);
    manager->PredicationCommand(next, 0, 1, -1, 0);
    EXPECT_EQ(next->GetPredication().buffer, nullptr);
    CloseAndExecute(direct, next);
    Finish(direct);

    EXPECT_EQ(Resolved(0), 1u);
    EXPECT_EQ(Resolved(1), 0u);
    EXPECT_EQ(target->Bytes()[0], 0);     // predicated away
    EXPECT_EQ(target->Bytes()[8], 0x44);  // ran
    manager->FreeQuery(seen);
    manager->FreeQuery(hidden);
}

TEST_F(QueryManagerTest, ResolvePendingResolvesRunsOfQueries)
{
    std::vector<int32_t> queries;
    for (int i = 0; i < 6; ++i)
        queries.push_back(manager->AllocateQuery(QueryManager::kBinaryOcclusionPool));
    ASSERT_TRUE(manager->BeginFrame(1));
    CommandList* list = OpenList(CommandListType::kDirect, "worker 3");
    manager->BeginWorkerList(list);
    for (int i : {0, 1, 2, 4, 5}) {
        manager->QueryCommand(list, 3, 2, queries[i]);
        manager->QueryCommand(list, 3, 1, queries[i]);
    }
    manager->ResolvePending(list, 3);
    int resolves = 0;
    for (const RecordedCommand& command : list->Snapshot().commands)
        resolves += command.kind == CommandKind::kResolveQueryData ? 1 : 0;
    EXPECT_EQ(resolves, 2);  // queries 0-2 and 4-5
    EXPECT_EQ(manager->PendingWord(3, 0), 0u);
    CloseAndExecute(direct, list);
    Finish(direct);
    for (int32_t query : queries)
        manager->FreeQuery(query);
}

}  // namespace
