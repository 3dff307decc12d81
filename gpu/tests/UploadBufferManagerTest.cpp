#include "gpu/UploadBufferManager.h"

#include "gpu/GpuDeviceBase.h"
#include "gpu/StagingRecord.h"
#include "gpu/format/GpuFormat.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

#include "host/gpu/Allocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"
#include "platform/core/ReportText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A software device with its allocator, a direct and a copy queue, and a manager over them whose
// error reports are recorded. Every test ends with a drained device and no validator error.
class UploadBufferManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = host::gpu::Device::Create();
        ASSERT_NE(device, nullptr);
        ASSERT_GE(host::gpu::Allocator::Create(device, 0, &allocator), 0);
        host::gpu::CommandQueueDesc desc;
        ASSERT_GE(device->CreateCommandQueue(desc, &direct), 0);
        desc.type = host::gpu::CommandListType::kCopy;
        ASSERT_GE(device->CreateCommandQueue(desc, &copy), 0);
        context.device = device;
        context.allocator = allocator;
        context.directQueue = direct;
        context.copyQueue = copy;
        context.reportError = [](void* self, int32_t hresult) {
            static_cast<UploadBufferManagerTest*>(self)->errors.push_back(hresult);
        };
        context.reportContext = this;
        ASSERT_TRUE(manager.Initialize(context));
    }
    void TearDown() override
    {
        manager.Shutdown();
        for (host::gpu::Resource* resource : resources)
            resource->Release();
        copy->Release();
        direct->Release();
        allocator->Release();
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(device->GetValidator().TakeErrors(), std::vector<std::string>());
        EXPECT_EQ(device->LiveObjectCount(), 0u);
        device->Release();
    }
    host::gpu::Resource* MakeBuffer(uint64_t width, host::gpu::HeapType heap = host::gpu::HeapType::kDefault,
                                    uint32_t state = host::gpu::kStateCommon)
    {
        host::gpu::ResourceDesc desc;
        desc.dimension = host::gpu::ResourceDimension::kBuffer;
        desc.width = width;
        desc.layout = host::gpu::TextureLayout::kRowMajor;
        host::gpu::Resource* resource = nullptr;
        EXPECT_GE(device->CreateCommittedResource(heap, desc, state, nullptr, &resource), 0);
        resources.push_back(resource);
        return resource;
    }
    void RunFrame()
    {
        manager.SubmitBeginFrame();
        manager.SubmitEndFrame();
    }

    host::gpu::Device* device = nullptr;
    host::gpu::Allocator* allocator = nullptr;
    host::gpu::CommandQueue* direct = nullptr;
    host::gpu::CommandQueue* copy = nullptr;
    UploadManagerContext context;
    UploadBufferManager manager;
    std::vector<int32_t> errors;
    std::vector<host::gpu::Resource*> resources;
};

constexpr uint32_t kPage = UploadBufferManager::kPageGranularity;

TEST_F(UploadBufferManagerTest, AllocationsShareAPageUntilItIsFull)
{
    const uint64_t first = manager.Allocate(100, 16);
    const uint64_t second = manager.Allocate(10, 256);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, uint64_t{256} << 32);
    EXPECT_EQ(manager.GetCpuAddress(second), manager.GetCpuAddress(first) + 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(manager.GetCpuAddress(first)) % 65536, 0u);
    EXPECT_EQ(manager.PageSize(0), kPage);
    // What does not fit the rest starts a new page.
    const uint64_t third = manager.Allocate(kPage - 100, 16);
    EXPECT_EQ(third, 1u);
    EXPECT_EQ(manager.GetCpuAddress(UploadBufferManager::kNoUpload), nullptr);
    for (uint64_t handle : {first, second, third})
        manager.Free(handle);
}

TEST_F(UploadBufferManagerTest, LargeRequestsGetWholeMultiplesOf32MiBAndRequestsNear4GiBAreRefused)
{
    const uint64_t big = manager.Allocate(kPage + 1, 16);
    ASSERT_NE(big, UploadBufferManager::kNoUpload);
    EXPECT_EQ(manager.PageSize(static_cast<uint32_t>(big)), 2 * kPage);
    manager.Free(big);
    // A 32-bit page size would round these to a page far smaller than the request.
    for (uint64_t size : {uint64_t{0xFFFFFFFF}, UploadBufferManager::kLargestRequest + 1, uint64_t{1} << 33})
        EXPECT_EQ(manager.Allocate(size, 16), UploadBufferManager::kNoUpload) << size;
    EXPECT_EQ(manager.PageCount(), 1u);
    EXPECT_EQ(manager.Allocate(0, 16), UploadBufferManager::kNoUpload);
}

TEST_F(UploadBufferManagerTest, ACopyReachesTheBufferAfterTheFramesSubmission)
{
    host::gpu::Resource* target = MakeBuffer(4096);
    const uint64_t handle = manager.Allocate(4096, 128);
    uint8_t* data = manager.GetCpuAddress(handle);
    for (uint32_t i = 0; i < 4096; ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    manager.CopyToBuffer(handle, target, 4096, host::gpu::kStateVertexAndConstantBuffer);
    RunFrame();
    ASSERT_TRUE(device->GetScheduler().WaitIdle());
    EXPECT_EQ(std::memcmp(target->Bytes(), data, 4096), 0);
    EXPECT_EQ(manager.GetFence(0)->GetCompletedValue(), 3u);
    EXPECT_EQ(manager.GetFence(5)->GetCompletedValue(), 3u);
    EXPECT_EQ(manager.GetDiscardFrameFence()->GetCompletedValue(), 3u);
    EXPECT_EQ(manager.FrameCount(), 4u);
}

TEST_F(UploadBufferManagerTest, ACopyIntoADestinationRecordedAsCopyDestAddsNoTransition)
{
    host::gpu::Resource* target = MakeBuffer(256);
    manager.CopyToBuffer(manager.Allocate(256, 128), target, 256, host::gpu::kStateCopyDest);
    uint32_t barriers = 0;
    for (uint32_t slot = 0; slot < UploadBufferManager::kSlotCount; ++slot)
        barriers += manager.BarrierCount(slot, 1);
    EXPECT_EQ(barriers, 0u);
    manager.CopyToBuffer(manager.Allocate(256, 128), target, 256, host::gpu::kStateCommon);
    EXPECT_EQ(manager.BarrierCount(1, 1), 1u);
    RunFrame();
    EXPECT_EQ(manager.BarrierCount(1, 1), 0u);
}

TEST_F(UploadBufferManagerTest, The65thBarrierOfASlotFlushesTheFirst64)
{
    host::gpu::Resource* target = MakeBuffer(256);
    host::gpu::CommandList* list = manager.RecordingList(2, 2);
    for (uint32_t i = 0; i < 64; ++i)
        manager.AddBarrier(2, 1, target, host::gpu::kStateCommon, host::gpu::kStateCommon, host::gpu::kAllSubresources);
    EXPECT_EQ(list->RecordedCommandCount(), 0u);
    manager.AddBarrier(2, 1, target, host::gpu::kStateCommon, host::gpu::kStateCommon, host::gpu::kAllSubresources);
    EXPECT_EQ(list->RecordedCommandCount(), 1u);
    EXPECT_EQ(manager.BarrierCount(2, 1), 65u);
    RunFrame();
}

TEST_F(UploadBufferManagerTest, APageDiesAtTheFourthEndOfFrameAfterItsLastReference)
{
    host::gpu::Resource* target = MakeBuffer(1024);
    const uint64_t handle = manager.Allocate(1024, 16);
    const uint8_t* firstCopy = manager.GetCpuAddress(handle);
    const uint8_t* firstBytes = manager.PageResource(0)->Bytes();
    // A second page takes over as current: the first keeps only the pending copy's reference.
    manager.Free(manager.Allocate(kPage, 16));
    manager.CopyToBuffer(handle, target, 1024, host::gpu::kStateCommon);  // last reference, frame 3
    for (int frame = 0; frame < 3; ++frame) {
        RunFrame();
        EXPECT_TRUE(manager.PageIsLive(0)) << frame;
    }
    RunFrame();  // frame count 3 -> 7
    EXPECT_FALSE(manager.PageIsLive(0));
    EXPECT_TRUE(manager.PageIsLive(1));
    // The record is refilled with a page sized for the next request, in the memory the dead
    // page left (its CPU copy and its upload block), so that nothing is faulted in again.
    const host::gpu::Resource* deadResource = nullptr;
    EXPECT_EQ(manager.PageResource(0), deadResource);
    const uint64_t next = manager.Allocate(kPage, 16);  // page 1 is current and full: a new page is chosen
    EXPECT_EQ(static_cast<uint32_t>(next), 0u);
    EXPECT_EQ(manager.GetCpuAddress(next), firstCopy);
    EXPECT_EQ(manager.PageResource(0)->Bytes(), firstBytes);
    manager.Free(next);
    EXPECT_TRUE(manager.PageIsLive(0));
    EXPECT_EQ(manager.PageSize(0), kPage);
}

TEST_F(UploadBufferManagerTest, InLagModeNoPageIsReusedBeforeTheGpuCopiedIt)
{
    device->GetScheduler().SetLag(std::chrono::microseconds(300));
    host::gpu::Resource* targets[6];
    std::vector<uint8_t> expected[6];
    for (int frame = 0; frame < 6; ++frame) {
        targets[frame] = MakeBuffer(kPage / 2);
        const uint64_t handle = manager.Allocate(kPage / 2, 256);
        ASSERT_NE(handle, UploadBufferManager::kNoUpload);
        uint8_t* data = manager.GetCpuAddress(handle);
        std::memset(data, frame + 1, kPage / 2);
        expected[frame].assign(data, data + 64);
        manager.CopyToBuffer(handle, targets[frame], kPage / 2, host::gpu::kStateCommon);
        RunFrame();
    }
    ASSERT_TRUE(device->GetScheduler().WaitIdle());
    for (int frame = 0; frame < 6; ++frame) {
        EXPECT_EQ(std::memcmp(targets[frame]->Bytes(), expected[frame].data(), 64), 0) << frame;
        EXPECT_EQ(targets[frame]->Bytes()[kPage / 2 - 1], frame + 1) << frame;
    }
    device->GetScheduler().SetLag(std::chrono::microseconds(0));
}

TEST_F(UploadBufferManagerTest, ReadBacksCopyTheWholeBufferAfterTheUploads)
{
    host::gpu::Resource* source = MakeBuffer(512);
    host::gpu::Resource* readBack = MakeBuffer(512, host::gpu::HeapType::kReadback, host::gpu::kStateCopyDest);
    const uint64_t handle = manager.Allocate(512, 128);
    std::memset(manager.GetCpuAddress(handle), 0x5A, 512);
    manager.CopyToBuffer(handle, source, 512, host::gpu::kStateCommon);
    manager.ReadBackBuffer(readBack, source, host::gpu::kStateCommon);
    RunFrame();
    ASSERT_TRUE(device->GetScheduler().WaitIdle());
    EXPECT_EQ(readBack->Bytes()[0], 0x5A);
    EXPECT_EQ(readBack->Bytes()[511], 0x5A);
}

TEST_F(UploadBufferManagerTest, TheDumpWritesNineLinesAfterItsTitle)
{
    RunFrame();
    ReportText report;
    manager.DumpState(report);
    const std::string text(report.text, report.length);
    EXPECT_EQ(text.rfind("UploadBufferManager\nm_FrameCount = 4\nm_pFence[0] = ", 0), 0u) << text;
    EXPECT_NE(text.find("m_pFence[5] = 3\n"), std::string::npos);
    EXPECT_NE(text.find("m_pUploadVirtualResourceFence = 0"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
}

}  // namespace

// Per-frame staging, driven the way the device drives it: the pass begins with a frame, is
// finished at the frame's middle, and its lists run with the next SubmitBeginFrame.
class UploadStagingTest : public UploadBufferManagerTest {
protected:
    // A buffer staging record over two fresh GPU copies, each half filled with its parity's byte.
    StagingRecord* MakeBufferRecord(uint32_t size, uint8_t fill)
    {
        host::gpu::Resource* const copies[2] = {MakeBuffer(size), MakeBuffer(size)};
        StagingRecord* record = manager.CreateBufferStaging(copies, size);
        if (record != nullptr)
            for (uint32_t parity = 0; parity < 2; ++parity)
                std::memset(record->Half(parity), fill + parity, size);
        return record;
    }
    std::vector<host::gpu::RecordedCommand> StagedCommands() const
    {
        return manager.StagingList()->Snapshot().commands;
    }
    // Ends the pass, submits it and lets the GPU catch up.
    void FinishAndRun()
    {
        manager.FinishStagingPass();
        RunFrame();
        ASSERT_TRUE(device->GetScheduler().WaitIdle());
    }
    uint32_t Parity() const { return GpuDeviceBase::NextFrameSlot() & 1; }
};

TEST_F(UploadStagingTest, TheFirstFinishStartsThePassAndRecordsMadeMidPassAreCopiedInTheSecondRound)
{
    StagingRecord* early = MakeBufferRecord(256, 0x10);
    ASSERT_NE(early, nullptr);
    EXPECT_NE(early->Half(1), early->Half(0));
    EXPECT_EQ(early->Half(1) - early->Half(0), 256);
    // No pass was begun: the first finish begins it and copies the record.
    FinishAndRun();
    const uint32_t parity = Parity();
    EXPECT_EQ(early->gpuCopies[parity]->Bytes()[255], 0x10 + parity);
    EXPECT_EQ(early->gpuCopies[parity ^ 1]->Bytes()[0], 0);

    // A record made after the pass began is copied by the second round of the same pass.
    manager.BeginStagingPass();
    EXPECT_EQ(StagedCommands().size(), 1u);
    StagingRecord* late = MakeBufferRecord(128, 0x40);
    ASSERT_NE(late, nullptr);
    manager.FinishStagingPass();
    const std::vector<host::gpu::RecordedCommand> commands = StagedCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].destination, late->gpuCopies[parity]);
    EXPECT_EQ(commands[1].sourceOffset, parity * 128u);
    EXPECT_EQ(commands[1].size, 128u);
    EXPECT_TRUE(manager.StagingList()->IsClosed());
    RunFrame();
    ASSERT_TRUE(device->GetScheduler().WaitIdle());
    EXPECT_EQ(late->gpuCopies[parity]->Bytes()[127], 0x40 + parity);

    // A pass with nothing new copies what exists once and only closes the lists.
    manager.BeginStagingPass();
    manager.FinishStagingPass();
    EXPECT_EQ(StagedCommands().size(), 2u);
    EXPECT_TRUE(manager.StagingList()->IsClosed());
    RunFrame();
    EXPECT_EQ(manager.StagingRecordsInUse(), 2u);
}

TEST_F(UploadStagingTest, RetiredRecordsAreNotCopiedAndReleasedOnesAreFreedByTheNextPass)
{
    StagingRecord* kept = MakeBufferRecord(256, 0x20);
    StagingRecord* leaving = MakeBufferRecord(256, 0x30);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(leaving, nullptr);
    manager.RetireStaging(leaving);
    manager.RetireStaging(nullptr);
    manager.ReleaseStaging(nullptr);
    manager.BeginStagingPass();
    manager.FinishStagingPass();
    std::vector<host::gpu::RecordedCommand> commands = StagedCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].destination, kept->gpuCopies[Parity()]);
    RunFrame();
    EXPECT_EQ(manager.StagingRecordsInUse(), 2u);

    // After its release mark the next pass frees it, and its block is taken again at once.
    manager.ReleaseStaging(leaving);
    manager.BeginStagingPass();
    EXPECT_EQ(manager.StagingRecordsInUse(), 1u);
    EXPECT_EQ(leaving->uploadBuffer, nullptr);
    StagingRecord* again = MakeBufferRecord(512, 0x50);
    EXPECT_EQ(again, leaving);
    // The reused block lost the old marks: it is copied (second round).
    manager.FinishStagingPass();
    commands = StagedCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].destination, again->gpuCopies[Parity()]);
    EXPECT_EQ(commands[1].size, 512u);
    RunFrame();
}

TEST_F(UploadStagingTest, ATextureIsCopiedSlicesOuterMipsInnerFromConsecutiveRangesOfTheHalf)
{
    constexpr uint32_t kRgba8 = 0xA1450;
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kTexture2D;
    desc.width = 40;
    desc.height = 24;
    desc.depthOrArraySize = 2;
    desc.mipLevels = 4;
    desc.format = GpuFormatToDxgi(kRgba8);
    host::gpu::Resource* copies[2] = {};
    for (host::gpu::Resource*& copy : copies) {
        ASSERT_GE(device->CreateCommittedResource(host::gpu::HeapType::kDefault, desc, host::gpu::kStateCommon, nullptr,
                                                  &copy),
                  0);
        resources.push_back(copy);
    }
    StagingRecord* record = manager.CreateTextureStaging(copies, kRgba8, 40, 24, 1, 4, 2, true);
    ASSERT_NE(record, nullptr);
    // Mips 40x24, 20x12, 10x6, 5x3 at a 256-byte pitch: 24, 12, 6 and 3 rows, each range
    // rounded up to the 512-byte placement of copies (the last: 768 -> 1024).
    const uint32_t mipBytes[4] = {24 * 256, 12 * 256, 6 * 256, 1024};
    EXPECT_EQ(record->sliceSize, (24 + 12 + 6 + 4) * 256u);
    EXPECT_EQ(record->footprints[2].offset, mipBytes[0] + mipBytes[1]);
    EXPECT_EQ(record->footprints[3].footprint.width, 5u);
    // Texel (0, 0) of every subresource of this parity's half carries its subresource index.
    const uint32_t parity = Parity();
    uint8_t* half = record->Half(parity);
    for (uint32_t slice = 0; slice < 2; ++slice)
        for (uint32_t mip = 0; mip < 4; ++mip)
            half[slice * record->sliceSize + record->footprints[mip].offset] = static_cast<uint8_t>(0x80 + slice * 4 + mip);
    FinishAndRun();
    const std::vector<host::gpu::RecordedCommand> commands = manager.StagingList()->Snapshot().commands;
    ASSERT_EQ(commands.size(), 8u);
    uint64_t source = uint64_t{parity} * 2 * record->sliceSize;
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(commands[i].destinationLocation.subresourceIndex, i);
        EXPECT_EQ(commands[i].sourceLocation.placedFootprint.offset, source) << i;
        source += mipBytes[i % 4];
        const host::gpu::SubresourceLayout& layout = copies[parity]->Layout(i);
        EXPECT_EQ(copies[parity]->Bytes()[layout.offset], 0x80 + i) << i;
    }
}

// The staging rounds as jobs on a pool: one list per worker, each record copied once.
class UploadStagingPoolTest : public UploadStagingTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 3, 0));
        UploadStagingTest::SetUp();
    }
    JobWorkerPool pool;
};

TEST_F(UploadStagingPoolTest, WorkersShareTheWordsAndRecordsMadeWhileTheyRunAreCopiedInTheSecondRound)
{
    ASSERT_TRUE(manager.SetStagingPool(&pool));
    ASSERT_EQ(manager.StagingListCount(), 3u);
    std::vector<StagingRecord*> records;
    for (uint32_t i = 0; i < 200; ++i)
        records.push_back(MakeBufferRecord(256, static_cast<uint8_t>(i * 2)));
    manager.BeginStagingPass();
    // Made while the first round may still run.
    for (uint32_t i = 200; i < 270; ++i)
        records.push_back(MakeBufferRecord(256, static_cast<uint8_t>(i * 2)));
    manager.FinishStagingPass();
    std::vector<const host::gpu::Resource*> copied;
    for (uint32_t worker = 0; worker < manager.StagingListCount(); ++worker) {
        EXPECT_TRUE(manager.StagingList(worker)->IsClosed());
        for (const host::gpu::RecordedCommand& command : manager.StagingList(worker)->Snapshot().commands)
            copied.push_back(command.destination);
    }
    EXPECT_EQ(copied.size(), 270u);
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(std::adjacent_find(copied.begin(), copied.end()), copied.end()) << "a record copied twice";
    RunFrame();
    ASSERT_TRUE(device->GetScheduler().WaitIdle());
    const uint32_t parity = Parity();
    for (uint32_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i]->gpuCopies[parity]->Bytes()[255], static_cast<uint8_t>(i * 2 + parity)) << i;
}
