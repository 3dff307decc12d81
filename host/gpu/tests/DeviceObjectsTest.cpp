#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Heap.h"
#include "host/gpu/QueryHeap.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <cstring>
#include <vector>

namespace host::gpu {
namespace {

class DeviceObjectsTest : public testing::DeviceFixture {};

TEST_F(DeviceObjectsTest, TheDefaultAdapterIsAnOrdinaryHardwareAdapter)
{
    const AdapterProfile& profile = device->Profile();
    for (uint32_t vendor : {0x10DEu, 0x1002u, 0x8086u, 0x1414u})
        EXPECT_NE(profile.vendorId, vendor);
    EXPECT_FALSE(profile.softwareAdapter);
    EXPECT_GE(profile.maxFeatureLevel, 0xC100u);
}

TEST_F(DeviceObjectsTest, ObjectsAreCountedLiveUntilTheirLastRelease)
{
    const uint32_t before = device->LiveObjectCount();
    Resource* resource = NewResource(BufferDesc(64));
    EXPECT_EQ(device->LiveObjectCount(), before + 1);
    EXPECT_EQ(resource->AddRef(), 2u);
    EXPECT_EQ(resource->Release(), 1u);
    EXPECT_EQ(device->LiveObjectCount(), before + 1);
    EXPECT_EQ(resource->Release(), 0u);
    EXPECT_EQ(device->LiveObjectCount(), before);
}

TEST_F(DeviceObjectsTest, EveryCreateCallCanBeMadeToFail)
{
    const uint32_t before = device->LiveObjectCount();
    FaultInjection& faults = device->Faults();
    CommandAllocator* allocator = nullptr;
    ASSERT_EQ(device->CreateCommandAllocator(CommandListType::kDirect, &allocator), kOk);
    Keep(allocator);

    faults.FailCreate(CreateCall::kCommittedResource);
    Resource* resource = nullptr;
    EXPECT_EQ(device->CreateCommittedResource(HeapType::kDefault, BufferDesc(64), 0, nullptr, &resource), kOutOfMemory);
    EXPECT_EQ(resource, nullptr);
    faults.FailCreate(CreateCall::kHeap, kInvalidArg);
    Heap* heap = nullptr;
    EXPECT_EQ(device->CreateHeap({65536, HeapType::kDefault, 0, 0}, &heap), kInvalidArg);
    faults.FailCreate(CreateCall::kCommandQueue);
    CommandQueue* queue = nullptr;
    EXPECT_EQ(device->CreateCommandQueue({}, &queue), kOutOfMemory);
    faults.FailCreate(CreateCall::kCommandList);
    CommandList* list = nullptr;
    EXPECT_EQ(device->CreateCommandList(0, CommandListType::kDirect, allocator, nullptr, &list), kOutOfMemory);
    faults.FailCreate(CreateCall::kFence);
    Fence* made = nullptr;
    EXPECT_EQ(device->CreateFence(0, 0, &made), kOutOfMemory);
    faults.FailCreate(CreateCall::kDescriptorHeap);
    DescriptorHeap* descriptors = nullptr;
    EXPECT_EQ(device->CreateDescriptorHeap({DescriptorHeapType::kRtv, 4, 0, 0}, &descriptors), kOutOfMemory);
    faults.FailCreate(CreateCall::kQueryHeap);
    QueryHeap* queries = nullptr;
    EXPECT_EQ(device->CreateQueryHeap({QueryHeapType::kOcclusion, 4, 0}, &queries), kOutOfMemory);
    EXPECT_EQ(device->LiveObjectCount(), before + 1);

    // Skip counts let the first calls through; kAny matches every call.
    faults.FailCreate(CreateCall::kAny, kUnsupported, 1);
    EXPECT_EQ(device->CreateFence(0, 0, &made), kOk);
    made->Release();
    EXPECT_EQ(device->CreateQueryHeap({QueryHeapType::kOcclusion, 4, 0}, &queries), kUnsupported);
    EXPECT_EQ(device->CreateQueryHeap({QueryHeapType::kOcclusion, 4, 0}, &queries), kOk);
    queries->Release();
}

TEST_F(DeviceObjectsTest, AllocatorCreatesCommittedAndPlacedResourcesWithinItsBudgets)
{
    device->EditProfile().localBudget = 3 * 65536;
    Allocator* allocator = nullptr;
    ASSERT_EQ(Allocator::Create(device, kAllocatorFlagDefaultPoolsNotZeroed, &allocator), kOk);
    Allocation* committed = nullptr;
    Resource* resource = nullptr;
    ASSERT_EQ(allocator->CreateResource({kAllocationFlagCommitted, HeapType::kDefault, nullptr}, BufferDesc(100),
                                        kStateCommon, nullptr, &committed, &resource), kOk);
    EXPECT_EQ(committed->GetHeap(), nullptr);
    EXPECT_EQ(committed->GetResource(), resource);
    EXPECT_EQ(resource->References(), 2u);
    resource->Release();

    int owner = 0;
    Allocation* placed = nullptr;
    ASSERT_EQ(allocator->CreateResource({kAllocationFlagStrategyMinMemory, HeapType::kDefault, &owner},
                                        Texture2DDesc(64, 64, kFormatR8G8B8A8Unorm), kStateCommon, nullptr, &placed, nullptr),
              kOk);
    EXPECT_NE(placed->GetHeap(), nullptr);
    EXPECT_EQ(placed->GetPrivateData(), &owner);
    Allocation* upload = nullptr;
    ASSERT_EQ(allocator->CreateResource({0, HeapType::kUpload, nullptr}, BufferDesc(70000), kStateGenericRead, nullptr,
                                        &upload, nullptr), kOk);

    Budget local;
    Budget nonLocal;
    allocator->GetBudget(&local, &nonLocal);
    EXPECT_EQ(local.usageBytes, 2u * 65536);
    EXPECT_EQ(local.budgetBytes, 3u * 65536);
    EXPECT_EQ(nonLocal.usageBytes, 2u * 65536);
    EXPECT_EQ(local.allocationCount, 2u);

    Allocation* over = nullptr;
    EXPECT_EQ(allocator->CreateResource({kAllocationFlagWithinBudget, HeapType::kDefault, nullptr}, BufferDesc(2 * 65536),
                                        kStateCommon, nullptr, &over, nullptr), kOutOfMemory);
    device->Faults().FailCreate(CreateCall::kAllocatorResource);
    EXPECT_EQ(allocator->CreateResource({}, BufferDesc(16), kStateCommon, nullptr, &over, nullptr), kOutOfMemory);
    EXPECT_EQ(over, nullptr);

    committed->Release();
    placed->Release();
    upload->Release();
    allocator->GetBudget(&local, nullptr);
    EXPECT_EQ(local.usageBytes, 0u);
    allocator->Release();
}

TEST_F(DeviceObjectsTest, FreedUploadBlocksAreUsedAgainForUploadResourcesOfTheirSize)
{
    Allocator* allocator = nullptr;
    ASSERT_EQ(Allocator::Create(device, 0, &allocator), kOk);
    auto make = [&](HeapType heap, uint64_t width) {
        Allocation* allocation = nullptr;
        EXPECT_EQ(allocator->CreateResource({kAllocationFlagStrategyMinMemory, heap, nullptr}, BufferDesc(width),
                                            heap == HeapType::kUpload ? kStateGenericRead : kStateCommon, nullptr,
                                            &allocation, nullptr),
                  kOk);
        return allocation;
    };
    Allocation* first = make(HeapType::kUpload, 70000);
    Heap* block = first->GetHeap();
    first->GetResource()->Bytes()[5] = 0x5A;
    first->Release();
    EXPECT_EQ(allocator->CachedUploadBlocks(), 1u);
    Budget nonLocal;
    allocator->GetBudget(nullptr, &nonLocal);
    EXPECT_EQ(nonLocal.usageBytes, 0u);
    // Another size and another heap type make blocks of their own.
    Allocation* other = make(HeapType::kUpload, 200000);
    Allocation* local = make(HeapType::kDefault, 70000);
    EXPECT_NE(other->GetHeap(), block);
    EXPECT_NE(local->GetHeap(), block);
    // The same size takes the freed block as it was left.
    Allocation* again = make(HeapType::kUpload, 70000);
    EXPECT_EQ(again->GetHeap(), block);
    EXPECT_EQ(again->GetResource()->Bytes()[5], 0x5A);
    EXPECT_EQ(allocator->CachedUploadBlocks(), 0u);
    local->Release();
    EXPECT_EQ(allocator->CachedUploadBlocks(), 0u);
    // Only a few freed blocks are kept.
    std::vector<Allocation*> many;
    for (uint32_t i = 0; i < Allocator::kCachedUploadBlocks + 2; ++i)
        many.push_back(make(HeapType::kUpload, 65536 * (i + 1)));
    for (Allocation* allocation : many)
        allocation->Release();
    EXPECT_EQ(allocator->CachedUploadBlocks(), Allocator::kCachedUploadBlocks);
    other->Release();
    again->Release();
    allocator->Release();
}

TEST_F(DeviceObjectsTest, DescriptorsAreRecordsAtTheirHandles)
{
    DescriptorHeap* cpu = nullptr;
    ASSERT_EQ(device->CreateDescriptorHeap({DescriptorHeapType::kCbvSrvUav, 8, 0, 0}, &cpu), kOk);
    Keep(cpu);
    DescriptorHeap* visible = nullptr;
    ASSERT_EQ(device->CreateDescriptorHeap({DescriptorHeapType::kCbvSrvUav, 8, kDescriptorHeapFlagShaderVisible, 0}, &visible),
              kOk);
    Keep(visible);
    DescriptorHeap* refused = nullptr;
    EXPECT_EQ(device->CreateDescriptorHeap({DescriptorHeapType::kRtv, 8, kDescriptorHeapFlagShaderVisible, 0}, &refused),
              kInvalidArg);
    EXPECT_EQ(cpu->GetGPUDescriptorHandleForHeapStart().ptr, 0u);
    EXPECT_NE(visible->GetGPUDescriptorHandleForHeapStart().ptr, 0u);

    Resource* texture = MakeResource(Texture2DDesc(4, 4, kFormatR8G8B8A8Unorm));
    const uint32_t step = device->GetDescriptorHandleIncrementSize(DescriptorHeapType::kCbvSrvUav);
    CpuDescriptorHandle third{cpu->GetCPUDescriptorHandleForHeapStart().ptr + 2 * step};
    ViewDesc desc;
    desc.format = kFormatR8G8B8A8Unorm;
    desc.countOrMipLevels = 1;
    device->CreateShaderResourceView(texture, &desc, third);
    EXPECT_EQ(cpu->Record(2)->kind, ViewKind::kShaderResource);
    EXPECT_EQ(cpu->Record(2)->resource, texture);
    EXPECT_EQ(cpu->Record(2)->view.format, kFormatR8G8B8A8Unorm);

    device->CopyDescriptorsSimple(2, visible->GetCPUDescriptorHandleForHeapStart(), {third.ptr}, DescriptorHeapType::kCbvSrvUav);
    EXPECT_EQ(visible->Record(0)->resource, texture);
    EXPECT_EQ(visible->Record(1)->kind, ViewKind::kNone);
}

TEST_F(DeviceObjectsTest, QueriesResolveAndPredicationSkipsCopies)
{
    QueryHeap* occlusion = nullptr;
    ASSERT_EQ(device->CreateQueryHeap({QueryHeapType::kOcclusion, 4, 0}, &occlusion), kOk);
    Keep(occlusion);
    QueryHeap* timestamps = nullptr;
    ASSERT_EQ(device->CreateQueryHeap({QueryHeapType::kTimestamp, 2, 0}, &timestamps), kOk);
    Keep(timestamps);
    Resource* results = MakeResource(BufferDesc(64), HeapType::kDefault, kStateCommon, "results");
    Resource* source = MakeResource(BufferDesc(16), HeapType::kUpload, kStateGenericRead, "source");
    Resource* target = MakeResource(BufferDesc(16), HeapType::kDefault, kStateCommon, "target");
    std::memset(source->Bytes(), 0x33, 16);

    CommandList* list = OpenList();
    list->EndQuery(timestamps, QueryType::kTimestamp, 0);
    list->BeginQuery(occlusion, QueryType::kBinaryOcclusion, 0);
    list->EndQuery(occlusion, QueryType::kBinaryOcclusion, 0);
    list->BeginQuery(occlusion, QueryType::kBinaryOcclusion, 1);
    list->EndQuery(occlusion, QueryType::kBinaryOcclusion, 1);
    list->EndQuery(timestamps, QueryType::kTimestamp, 1);
    CloseAndExecute(direct, list);
    Finish(direct);
    EXPECT_LT(timestamps->Value(0), timestamps->Value(1));
    occlusion->Value(1) = 40;  // stands for samples a draw passed

    CommandList* resolve = OpenList();
    resolve->ResolveQueryData(occlusion, QueryType::kBinaryOcclusion, 0, 2, results, 8);
    ResourceBarrier toPredication{BarrierType::kTransition, 0, results, kAllSubresources, kStateCopyDest, kStatePredication};
    resolve->ResourceBarrier(1, &toPredication);
    // Query 0 saw nothing: predicated on EQUAL_ZERO the copy is skipped.
    resolve->SetPredication(results, 8, PredicationOp::kEqualZero);
    resolve->CopyBufferRegion(target, 0, source, 0, 8);
    // Query 1 saw samples: the copy runs.
    resolve->SetPredication(results, 16, PredicationOp::kEqualZero);
    resolve->CopyBufferRegion(target, 8, source, 8, 8);
    EXPECT_EQ(resolve->GetPredication().buffer, results);
    EXPECT_EQ(resolve->GetPredication().offset, 16u);
    resolve->SetPredication(nullptr, 0, PredicationOp::kEqualZero);
    EXPECT_EQ(resolve->GetPredication().buffer, nullptr);
    CloseAndExecute(direct, resolve);
    Finish(direct);

    uint64_t resolved[2];
    std::memcpy(resolved, results->Bytes() + 8, 16);
    EXPECT_EQ(resolved[0], 0u);
    EXPECT_EQ(resolved[1], 1u);
    EXPECT_EQ(target->Bytes()[0], 0);
    EXPECT_EQ(target->Bytes()[8], 0x33);
}

TEST_F(DeviceObjectsTest, OnlyCpuVisibleResourcesMap)
{
    Resource* gpu = MakeResource(BufferDesc(64), HeapType::kDefault, kStateCommon, "gpu only");
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(gpu->Map(0, nullptr, &data), kInvalidArg);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(TakeErrors().size(), 1u);
}

}  // namespace
}  // namespace host::gpu
