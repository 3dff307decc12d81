#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuResourceCreation.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/StreamedTextureRecord.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

const host::gpu::DescriptorRecord& TableRecord(const BindlessDescriptorTable& table, uint32_t slot)
{
    return reinterpret_cast<const host::gpu::DescriptorRecord*>(table.HeapStart().ptr)[slot];
}

constexpr GpuFormat kSampledFormat = 660560;

// A square RGBA8 texture shaders may sample.
GpuResource* MakeSampledTexture(uint16_t size, uint16_t mips)
{
    GpuTexture2DDesc desc;
    desc.width = size;
    desc.height = size;
    desc.mipCount = mips;
    desc.format = kSampledFormat;
    desc.bindFlags = kGpuBindShaderResource;
    return CreateGpuTexture(desc);
}

}  // namespace

TEST(BindlessDescriptorTableTest, SlotsAreHandedOutLowestFirstAndReleasedWithinSixteenUpdates)
{
    BindlessDescriptorTable table;
    ASSERT_TRUE(table.Initialize());
    EXPECT_EQ(table.ReservedSlot(), 0);
    EXPECT_EQ(table.AllocateSlot(), 1);
    EXPECT_EQ(table.AllocateSlot(), 2);
    // Freed slots in different 64-slot words: each comes back on its word's turn, never later
    // than 16 updates on.
    for (int32_t slot : {1, 2, 64 * 5}) {
        SCOPED_TRACE(slot);
        while (table.AllocateSlot() < slot) {
        }
        ASSERT_TRUE(table.IsAllocated(slot));
        table.FreeSlot(slot);
        uint32_t updates = 0;
        while (table.IsAllocated(slot) && updates < 32) {
            table.Update();
            ++updates;
        }
        EXPECT_FALSE(table.IsAllocated(slot));
        EXPECT_LE(updates, 16u);
        EXPECT_GE(updates, 1u);
    }
    // Full: every slot but the freed ones is taken, then -1.
    int32_t last = 0;
    for (int32_t got = 0; got >= 0; got = table.AllocateSlot())
        last = got;
    EXPECT_EQ(last, static_cast<int32_t>(BindlessDescriptorTable::kSlotCount) - 1);
    EXPECT_EQ(table.AllocateSlot(), -1);
    table.FreeSlot(-1);  // ignored
    table.FreeSlot(0x8000);
}

TEST(BindlessDescriptorTableTest, SlotsHoldTheirViewsAndCopyTheirDescriptors)
{
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    BindlessDescriptorTable* table = device->GetBindlessTable();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->HeapStart().ptr, 0u);

    GpuResource* texture = MakeSampledTexture(16, 1);
    ASSERT_NE(texture, nullptr);
    GpuView* first = CreateShaderResourceView(texture, GpuViewDesc{kSampledFormat});
    GpuView* second = CreateShaderResourceView(texture, GpuViewDesc{kSampledFormat});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    const int32_t slot = table->AllocateSlot();
    const int32_t empty = table->AllocateSlot();
    ASSERT_GT(slot, 0);
    table->SetSlot(slot, first);
    EXPECT_EQ(first->ReferenceCount(), 2);
    // A slot with bit 15 set or a null view changes nothing.
    table->SetSlot(slot | 0x8000, second);
    table->SetSlot(slot, nullptr);
    EXPECT_EQ(table->SlotView(slot), first);
    EXPECT_EQ(second->ReferenceCount(), 1);
    // Replacing releases the view held before.
    table->SetSlot(slot, second);
    EXPECT_EQ(first->ReferenceCount(), 1);
    EXPECT_EQ(second->ReferenceCount(), 2);

    table->Update();
    const host::gpu::DescriptorRecord& copied = TableRecord(*table, slot);
    EXPECT_EQ(copied.kind, host::gpu::ViewKind::kShaderResource);
    EXPECT_NE(copied.resource, nullptr);
    // An allocated slot without a view shows the null descriptor.
    EXPECT_EQ(TableRecord(*table, empty).kind, host::gpu::ViewKind::kShaderResource);
    EXPECT_EQ(TableRecord(*table, empty).resource, nullptr);
    EXPECT_EQ(table->SlotValue(slot), -1);
    EXPECT_EQ(table->SlotValue(empty), -1);

    // Freed: still copied until its word's turn, then the view goes.
    table->FreeSlot(slot);
    uint32_t updates = 0;
    while (table->IsAllocated(slot) && updates < 32) {
        EXPECT_EQ(table->SlotView(slot), second);
        table->Update();
        ++updates;
    }
    EXPECT_LE(updates, 16u);
    EXPECT_EQ(second->ReferenceCount(), 1);

    // A view still in a slot at shutdown is released with the table.
    table->SetSlot(empty, first);
    EXPECT_EQ(first->ReferenceCount(), 2);
    device->Shutdown();
    EXPECT_EQ(first->ReferenceCount(), 1);
    first->Release();
    second->Release();
    texture->Release();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}

TEST(BindlessDescriptorTableTest, SlotZeroShowsTheFeedbackBufferAndTheDeviceHandsOutSlots)
{
    GpuDevice* device = GpuDevice::Create();
    ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
    BindlessDescriptorTable* table = device->GetBindlessTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->ReservedSlot(), 0);
    GpuView* feedback = table->FeedbackView();
    GpuView* values = table->SlotTableView();
    ASSERT_NE(feedback, nullptr);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(feedback->ViewKind(), GpuViewKind::kUnorderedAccess);
    EXPECT_EQ(feedback->Desc().ElementCount(), 512u);
    EXPECT_EQ(values->ViewKind(), GpuViewKind::kShaderResource);
    EXPECT_EQ(values->Desc().ElementCount(), 8192u);

    table->Update();
    const host::gpu::DescriptorRecord& slotZero = TableRecord(*table, 0);
    EXPECT_EQ(slotZero.kind, host::gpu::ViewKind::kUnorderedAccess);
    EXPECT_EQ(slotZero.view.format, 39u);
    EXPECT_NE(slotZero.resource, nullptr);

    const int32_t slot = device->AllocateBindlessSlot();
    EXPECT_EQ(slot, 1);
    device->SetBindlessSlot(slot, values);
    EXPECT_EQ(table->SlotView(1), values);
    device->SetBindlessSlot(0x8000 | slot, feedback);
    EXPECT_EQ(table->SlotView(1), values);
    device->FreeBindlessSlot(slot);
    for (uint32_t i = 0; i < BindlessDescriptorTable::kReleaseRounds; ++i)
        table->Update();
    EXPECT_FALSE(table->IsAllocated(1));
    device->Shutdown();
    device->ReleaseNativeDevice();
    GpuDevice::Destroy();
}

TEST(BindlessDescriptorTableTest, ANewStreamedTextureRecordHasItsTopMipUnusableAndKeepsItsIndex)
{
    StreamedTextureRecord record(nullptr, 0x1234);
    EXPECT_EQ(record.State(), 0u);
    EXPECT_EQ(record.TopMipUnusable(), 1u);
    EXPECT_EQ(record.stateWord.load() >> 56, 255u);
    EXPECT_EQ(record.Index(), 0x1234u);
    EXPECT_EQ(record.topMipRange, -1);
    EXPECT_EQ(record.mappingSequence, ~uint64_t{0});
    record.SetState(6);
    record.SetTopMipUnusable(0);
    EXPECT_EQ(record.State(), 6u);
    EXPECT_EQ(record.TopMipUnusable(), 0u);
    EXPECT_EQ(record.stateWord.load() >> 56, 255u);
}

namespace {

class BindlessStreamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = GpuDevice::Create();
        ASSERT_GE(device->Initialize(GpuDeviceDesc()), 0);
        table = device->GetBindlessTable();
        uploads = device->GetUploadBufferManager();
        ASSERT_NE(uploads, nullptr);
    }
    void TearDown() override
    {
        device->Shutdown();
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
    }
    // The values the slot-value buffer of parity 0 holds once the frame's uploads ran.
    int16_t BufferValue(uint32_t slot)
    {
        uploads->SubmitBeginFrame();
        uploads->SubmitEndFrame();
        EXPECT_TRUE(device->GetNativeDevice()->GetScheduler().WaitIdle());
        GpuResource* buffer = table->SlotTableView()->Resource();
        host::gpu::Resource* native = static_cast<GpuBufferImpl*>(buffer->Implementation())->NativeResource(0);
        int16_t value = 0;
        std::memcpy(&value, native->Bytes() + slot * sizeof(int16_t), sizeof(value));
        return value;
    }

    GpuDevice* device = nullptr;
    BindlessDescriptorTable* table = nullptr;
    UploadBufferManager* uploads = nullptr;
};

}  // namespace

TEST_F(BindlessStreamingTest, AStreamedTexturePublishesItsRecordIndexAndIsClampedWhileItsTopMipIsUnusable)
{
    GpuResource* texture = MakeSampledTexture(64, 3);
    ASSERT_NE(texture, nullptr);
    GpuView* view = CreateShaderResourceView(texture, GpuViewDesc{kSampledFormat});
    GpuView* plain = CreateShaderResourceView(texture, GpuViewDesc{kSampledFormat});
    ASSERT_NE(view, nullptr);
    StreamedTextureRecord record(static_cast<GpuTextureImpl*>(texture->Implementation()), 37);
    const int32_t streamed = table->AllocateSlot();
    const int32_t buffer = table->AllocateSlot();
    const int32_t empty = table->AllocateSlot();
    table->SetSlot(streamed, view);
    table->SetSlot(buffer, table->FeedbackView());

    // Without the slot-value upload nothing is published and nothing clamped.
    table->Update();
    EXPECT_EQ(table->SlotValue(streamed), -1);
    EXPECT_EQ(view->MipClamp(), 0u);

    static_cast<GpuTextureImpl*>(texture->Implementation())->SetStreamedRecord(&record);
    ASSERT_TRUE(table->BeginSlotTableUpload(uploads));
    table->Update();
    EXPECT_EQ(table->SlotValue(streamed), 37);
    EXPECT_EQ(table->SlotValue(buffer), -1);
    EXPECT_EQ(table->SlotValue(empty), -1);
    EXPECT_EQ(view->MipClamp(), 1u);
    EXPECT_EQ(plain->MipClamp(), 0u);  // a view in no slot is left alone
    EXPECT_EQ(BufferValue(streamed), 37);
    EXPECT_EQ(BufferValue(empty), -1);

    // Resident and wanted: mip 0 may be sampled from the next update on.
    record.SetTopMipUnusable(0);
    ASSERT_TRUE(table->BeginSlotTableUpload(uploads));
    table->Update();
    EXPECT_EQ(view->MipClamp(), 0u);
    EXPECT_EQ(table->SlotValue(streamed), 37);

    // An upload taken and not used is given back at shutdown.
    ASSERT_TRUE(table->BeginSlotTableUpload(uploads));
    static_cast<GpuTextureImpl*>(texture->Implementation())->SetStreamedRecord(nullptr);
    view->Release();
    plain->Release();
    texture->Release();
}

TEST(BindlessDescriptorTableTest, WithAJobPoolTheUpdateRunsAsJobsAndReleasesAsTheSerialOneDoes)
{
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 3, 0));
    {
        BindlessDescriptorTable table;
        ASSERT_TRUE(table.Initialize(nullptr, &pool));
        EXPECT_TRUE(table.IsParallel());
        std::vector<int32_t> slots;
        for (int32_t got = 0; got >= 0 && got < 4000; got = table.AllocateSlot())
            slots.push_back(got);
        for (int32_t slot : slots)
            if (slot % 3 == 1)
                table.FreeSlot(slot);
        for (uint32_t i = 0; i < BindlessDescriptorTable::kReleaseRounds; ++i) {
            table.Update();
            // A slot is assigned between updates: the lock waits for a running update's end.
            table.WaitForUpdate();
        }
        for (int32_t slot : slots)
            EXPECT_EQ(table.IsAllocated(slot), slot % 3 != 1) << slot;
        // Shutdown waits for an update still under way.
        table.Update();
    }
    {
        // The device's table copies the same descriptors with the device's general pool.
        GpuDevice* device = GpuDevice::Create();
        device->SetGeneralJobPool(&pool);
        GpuDeviceDesc description;
        description.recorderCount = 5;
        ASSERT_GE(device->Initialize(description), 0);
        BindlessDescriptorTable* table = device->GetBindlessTable();
        ASSERT_TRUE(table->IsParallel());
        GpuBufferDesc desc;
        desc.size = 256;
        desc.bindFlags = kGpuBindShaderResource;
        desc.raw = 1;
        GpuResource* buffer = CreateGpuStructuredBuffer(desc, 0);
        ASSERT_NE(buffer, nullptr);
        GpuView* view = CreateShaderResourceView(buffer, GpuViewDesc::Buffer(0x40150, 0, 64, 1));
        ASSERT_NE(view, nullptr);
        for (uint32_t i = 0; i < 300; ++i)
            table->SetSlot(table->AllocateSlot(), view);
        table->Update();
        table->WaitForUpdate();
        for (uint32_t slot = 1; slot <= 300; ++slot) {
            const host::gpu::DescriptorRecord& copied = TableRecord(*table, slot);
            ASSERT_EQ(copied.kind, host::gpu::ViewKind::kShaderResource) << slot;
            ASSERT_EQ(copied.view.format, 39u) << slot;
        }
        EXPECT_EQ(TableRecord(*table, 0).kind, host::gpu::ViewKind::kUnorderedAccess);
        view->Release();
        buffer->Release();
        device->Shutdown();
        device->ReleaseNativeDevice();
        device->SetGeneralJobPool(nullptr);
        GpuDevice::Destroy();
    }
    pool.Stop();
}

// Render workers wait for the update's end: a job of the pool they took up meanwhile would run
// on a thread without a command list, so the wait runs none.
TEST(BindlessDescriptorTableTest, WaitingForTheUpdateRunsNoOtherJobOfThePool)
{
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 1, 0));
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    EventJob blocker(Callable<void()>::FromFunctor([&] {
        started = true;
        while (!release)
            std::this_thread::yield();
    }));
    ASSERT_TRUE(pool.PushToWorker(0, &blocker));
    while (!started)
        std::this_thread::yield();
    std::atomic<std::thread::id> foreignThread{};
    EventJob foreign(Callable<void()>::FromFunctor([&] { foreignThread = std::this_thread::get_id(); }));
    foreign.SetStealable(true);
    {
        BindlessDescriptorTable table;
        ASSERT_TRUE(table.Initialize(nullptr, &pool));
        table.Update();
        ASSERT_TRUE(pool.Queue(&foreign));
        std::thread::id waiterThread;
        std::thread waiter([&] {
            waiterThread = std::this_thread::get_id();
            table.WaitForUpdate();
        });
        // Time for a helping waiter to take the ready job up.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(foreignThread.load(), std::thread::id());
        release = true;
        waiter.join();
        foreign.Wait();
        EXPECT_NE(foreignThread.load(), waiterThread);
    }
    blocker.Wait();
    pool.Stop();
}
