#include "gpu/GpuDevice.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/TranslationShare.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/clock/HostClock.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(TranslationShareTest, WithoutSplitPointsTheFirstWorkerTakesEverything)
{
    uint32_t types[10] = {4, 4, 5, 4, 4, 4, 5, 4, 4, 4};
    std::vector<PacketEntry> entries;
    for (uint32_t& type : types)
        entries.push_back({0, &type});
    for (uint32_t worker = 0; worker < 7; ++worker) {
        uint32_t start = 0;
        uint32_t end = 0;
        ChooseTranslationShare(entries.data(), 10, worker, 7, &start, &end);
        EXPECT_EQ(end - start, worker == 0 ? 10u : 0u) << worker;
    }
}

TEST(TranslationShareTest, SharesStartAndEndAtSplitPoints)
{
    // Three workers (two shares): they meet at the split point.
    uint32_t types[8] = {4, 4, 4, 4, 4, 37, 4, 4};
    std::vector<PacketEntry> entries;
    for (uint32_t& type : types)
        entries.push_back({0, &type});
    uint32_t start = 0;
    uint32_t end = 0;
    ChooseTranslationShare(entries.data(), 8, 0, 3, &start, &end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);  // at the first split point after its half
    ChooseTranslationShare(entries.data(), 8, 1, 3, &start, &end);
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 8u);
    ChooseTranslationShare(entries.data(), 8, 2, 3, &start, &end);
    EXPECT_EQ(start, end);
    // Four workers (three shares): the middle share finds no split point in its third and is empty.
    ChooseTranslationShare(entries.data(), 8, 0, 4, &start, &end);
    EXPECT_EQ(end, 5u);
    ChooseTranslationShare(entries.data(), 8, 1, 4, &start, &end);
    EXPECT_EQ(start, end);
    ChooseTranslationShare(entries.data(), 8, 2, 4, &start, &end);
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 8u);
    // A single worker takes the whole list.
    ChooseTranslationShare(entries.data(), 8, 0, 1, &start, &end);
    EXPECT_EQ(end - start, 8u);
}

// A started device with a general pool of three workers, without vsync or limit.
class GpuFrameRecordingTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        host::InstallManualClock(10'000'000);
        ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 3, 0));
        GpuDeviceFixture::SetUp();
        if (device != nullptr)
            device->SetGeneralJobPool(&pool);
    }
    void TearDown() override
    {
        GpuDeviceFixture::TearDown();
        pool.Stop();
        host::RemoveManualClock();
    }
    void Start(uint32_t commandMemorySize = 0xC00000)
    {
        GpuDeviceDesc description;
        description.vsync = 0;
        description.windowStyle &= ~kWindowStyleVisible;
        description.commandMemorySize = commandMemorySize;
        ASSERT_EQ(device->Initialize(description), 0);
    }
    // Records a resource hint with `key` on recorder `index`: a whole 16-byte packet that the
    // workers translate without touching any device state, so these tests see only the ordering.
    void* Record(uint32_t index, uint64_t key)
    {
        GpuCommandList* recorder = device->GetRecorder(index);
        recorder->SetSortKey(key);
        void* packet = recorder->AllocatePacket(PacketTypeNumber(GpuPacketType::kResourceHint),
                                                sizeof(ResourceHintPacket));
        if (packet == nullptr)
            return nullptr;
        std::memset(static_cast<uint8_t*>(packet) + 4, 0, sizeof(ResourceHintPacket) - 4);
        if (recorder->PushPacket(packet) == nullptr)
            return nullptr;
        return packet;
    }
    uint64_t PacketsTranslated()
    {
        uint64_t packets = 0;
        for (uint32_t worker = 0; worker < device->GetRenderWorkerCount(); ++worker)
            packets += device->GetRenderWorkerContext(worker)->TranslatedPackets();
        return packets;
    }
    JobWorkerPool pool;
};

TEST_F(GpuFrameRecordingTest, TheMainThreadAndEveryPoolWorkerHaveARecorder)
{
    Start();
    EXPECT_EQ(GpuCommandList::OfCurrentThread(), device->GetRecorder(0));
    EXPECT_EQ(device->GetRecorderCount(), 32u);
    device->Shutdown();
    EXPECT_EQ(GpuCommandList::OfCurrentThread(), nullptr);
}

TEST_F(GpuFrameRecordingTest, TheMergedListIsOrderedByKeyLowerRecorderFirst)
{
    Start();
    device->BeginFrame();
    const void* a = Record(2, 5);
    const void* b = Record(2, 5);
    const void* c = Record(1, 5);
    const void* d = Record(0, 9);
    const void* e = Record(31, 1);
    const void* f = Record(1, 5);
    device->MidFrame();
    device->EndFrame();
    ASSERT_FALSE(device->FrameOverflowed());
    ASSERT_EQ(device->GetMergedCount(), 6u);
    const PacketEntry* merged = device->GetMergedList();
    // Equal keys: recorder 1's run, then recorder 2's, each kept together in recording order.
    const void* expected[6] = {e, c, f, a, b, d};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(merged[i].packet, expected[i]) << i;
    // The merged list lies in the frame's half of command memory.
    const uint8_t* list = reinterpret_cast<const uint8_t*>(merged);
    EXPECT_GE(list, device->GetCommandMemory());
    EXPECT_LT(list, device->GetCommandMemory() + 2 * device->GetCommandHalfSize());
    // The workers take the packets over before the next middle step returns.
    device->BeginFrame();
    device->MidFrame();
    EXPECT_EQ(PacketsTranslated(), 6u);
    EXPECT_EQ(device->GetRenderWorkerContext(0)->TranslatedPackets(), 6u);
    device->EndFrame();
}

TEST_F(GpuFrameRecordingTest, AFrameMissingPartOfItsSortedPacketsTranslatesNothing)
{
    // Each half holds two recorder blocks, their two entry nodes, one recorder's sorted copy and
    // a little more: the other sort finds no room, while the merge still places a list of the
    // entries it got. Such a list is incomplete, so nothing of it is translated.
    Start(2 * (2 * GpuCommandList::kBlockBytes + 5 * GpuCommandList::kNodeBytes));
    device->BeginFrame();
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(Record(0, 40 - i), nullptr) << i;
    ASSERT_NE(Record(1, 7), nullptr);
    device->MidFrame();
    device->EndFrame();
    EXPECT_TRUE(device->FrameOverflowed());
    EXPECT_EQ(device->GetMergedCount(), 0u);
    device->BeginFrame();
    ASSERT_NE(Record(0, 1), nullptr);
    device->MidFrame();
    EXPECT_EQ(PacketsTranslated(), 0u);
    EXPECT_EQ(device->TranslatedFrames(), 1u);  // the workers ran, with nothing to take

    // The next frame fits again and is translated.
    device->EndFrame();
    EXPECT_FALSE(device->FrameOverflowed());
    device->BeginFrame();
    device->MidFrame();
    EXPECT_EQ(PacketsTranslated(), 1u);
    device->EndFrame();
}

}  // namespace
