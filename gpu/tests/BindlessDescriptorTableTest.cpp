#include "gpu/BindlessDescriptorTable.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

#include <gtest/gtest.h>

namespace {

const host::gpu::DescriptorRecord& TableRecord(const BindlessDescriptorTable& table, uint32_t slot)
{
    return reinterpret_cast<const host::gpu::DescriptorRecord*>(table.HeapStart().ptr)[slot];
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

    GpuTexture2DDesc desc;
    desc.width = 16;
    desc.height = 16;
    desc.format = 660560;
    desc.bindFlags = kGpuBindShaderResource;
    GpuResource* texture = CreateGpuTexture(desc);
    ASSERT_NE(texture, nullptr);
    GpuView* first = CreateShaderResourceView(texture, GpuViewDesc{desc.format});
    GpuView* second = CreateShaderResourceView(texture, GpuViewDesc{desc.format});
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
