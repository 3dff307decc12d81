#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/TranslationShare.h"
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPacketMerge.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/object/GpuResource.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t Slot(uint32_t reg, uint32_t id)
{
    return reg | (id << 16);
}

uint32_t TypeOf(const void* packet)
{
    uint32_t type = 0;
    std::memcpy(&type, packet, 4);
    return type;
}

// A recorder over its own command memory, with vertex, pixel and compute shaders at hand.
class CommandRecordingTest : public ::testing::Test {
protected:
    explicit CommandRecordingTest(uint32_t halfSize = 256 * 1024) : block(2 * halfSize)
    {
        memory.Attach(block.data(), halfSize);
        recorder.Reset();
        const uint32_t vertexWords[] = {Slot(0, 3)};
        vertex = MakeTestShader(layouts, kShaderStageVertex, LayoutDescription(1, 0, 0, 0, 1), vertexWords);
        // Compute: one constant buffer (id 3), one resource (id 10), one sampler (id 5).
        const uint32_t computeWords[] = {Slot(0, 3), Slot(0, 10), Slot(0, 5)};
        compute = MakeTestShader(layouts, kShaderStageCompute, LayoutDescription(1, 1, 1, 0), computeWords);
        recorder.State().stages[kShaderStageVertex] = vertex;
        recorder.State().stateFlags = (recorder.State().stateFlags & ~0x3Fu) | 1u;
        std::memset(constants.bytes, 0xC1, 16);
        recorder.State().constantBuffers[3] = &constants;
    }
    ~CommandRecordingTest() override
    {
        vertex->Release();
        compute->Release();
        layouts.Clear();
    }
    // The packets listed this frame, in sorted order, links skipped.
    std::vector<PacketEntry> Listed()
    {
        SortedListSlot slot;
        recorder.SortEntries(slot);
        std::vector<PacketEntry> out;
        for (uint32_t i = 0; i < slot.count.load(); ++i)
            if (slot.entries.load()[i].packet != nullptr)
                out.push_back(slot.entries.load()[i]);
        return out;
    }

    std::vector<uint8_t> block;
    CommandMemory memory;
    GpuCommandList recorder{memory};
    BindingLayoutCache layouts;
    ShaderHandle* vertex = nullptr;
    ShaderHandle* compute = nullptr;
    GpuDescriptorData constants;
};

TEST_F(CommandRecordingTest, BlocksAreTakenOnFirstUseAndPacketsNeverStraddleThem)
{
    EXPECT_EQ(recorder.AllocatePacket(37, GpuCommandList::kBlockBytes + 1), nullptr);
    // A size whose rounding wraps is refused too, and neither marks the frame.
    EXPECT_EQ(recorder.AllocatePacket(37, 0xFFFFFFF9u), nullptr);
    EXPECT_FALSE(memory.Overflowed());
    auto* first = static_cast<uint8_t*>(recorder.AllocatePacket(37, 8));
    ASSERT_EQ(first, memory.CurrentHalf());
    // Ends exactly at byte 8192: stays in the block.
    auto* last = static_cast<uint8_t*>(recorder.AllocatePacket(37, GpuCommandList::kBlockBytes - 8));
    EXPECT_EQ(last, first + 8);
    auto* next = static_cast<uint8_t*>(recorder.AllocatePacket(37, 8));
    EXPECT_EQ(next, first + GpuCommandList::kBlockBytes);
}

TEST_F(CommandRecordingTest, DrawPacketsCarryTheirArgumentsAndAWrittenStateBlock)
{
    recorder.SetSortKey(7);
    PacketEntry* entry = recorder.DrawIndexed(36, 6, -2);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, 7u);
    const auto* indexed = static_cast<const DrawIndexedPacket*>(entry->packet);
    EXPECT_EQ(indexed->type, 5u);
    EXPECT_EQ(indexed->indexCount, 36u);
    EXPECT_EQ(indexed->startIndex, 6u);
    EXPECT_EQ(indexed->baseVertex, -2);
    EXPECT_EQ(indexed->state.stageOffsets[kShaderStageVertex], 0);
    ASSERT_NE(indexed->state.stateData, nullptr);
    EXPECT_EQ(PacketStateBlock(indexed), &indexed->state);

    const auto* draw = static_cast<const DrawIndexedInstancedPacket*>(recorder.Draw(12, 3, 9)->packet);
    EXPECT_EQ(draw->type, 9u);
    EXPECT_EQ(draw->indexCount, 12u);
    EXPECT_EQ(draw->instanceCount, 3u);
    EXPECT_EQ(draw->startIndex, 9u);
    const auto* instanced = static_cast<const DrawInstancedPacket*>(recorder.DrawInstanced(4, 100)->packet);
    EXPECT_EQ(instanced->type, 6u);
    EXPECT_EQ(instanced->vertexCount, 4u);
    EXPECT_EQ(instanced->instanceCount, 100u);
    EXPECT_EQ(instanced->startVertex, 0u);

    GpuResource arguments(GpuObjectKind::kBuffer, 0);
    GpuBufferDesc desc;
    desc.size = 64;
    arguments.AttachImplementation(new GpuBufferImpl(&arguments, desc));
    const auto* indirect = static_cast<const DrawIndirectPacket*>(recorder.DrawIndirect(&arguments, 40, 3)->packet);
    EXPECT_EQ(indirect->type, 10u);
    EXPECT_EQ(indirect->argumentOffset, 40u);
    EXPECT_EQ(indirect->reserved, 3u);
    EXPECT_EQ(indirect->argumentBuffer, arguments.Implementation());
    EXPECT_EQ(PacketStateBlock(indirect), &indirect->state);
    arguments.ReleaseContents();
    EXPECT_EQ(Listed().size(), 4u);
}

TEST_F(CommandRecordingTest, ZeroCountsRecordNothingAndLargeProductsStillRecord)
{
    struct Case {
        const char* name;
        PacketEntry* (*record)(GpuCommandList&);
        bool recorded;
    };
    const Case cases[] = {
        {"indexed 0", [](GpuCommandList& l) { return l.DrawIndexed(0, 0, 0); }, false},
        {"draw 0 x 5", [](GpuCommandList& l) { return l.Draw(0, 5, 0); }, false},
        {"draw 5 x 0", [](GpuCommandList& l) { return l.Draw(5, 0, 0); }, false},
        {"draw 65536 x 65536", [](GpuCommandList& l) { return l.Draw(65536, 65536, 0); }, true},
        {"instanced 0 x 5", [](GpuCommandList& l) { return l.DrawInstanced(0, 5); }, false},
        {"instanced 5 x 0", [](GpuCommandList& l) { return l.DrawInstanced(5, 0); }, false},
        {"instanced 65536 x 65536", [](GpuCommandList& l) { return l.DrawInstanced(65536, 65536); }, true},
        {"dispatch 0, 1, 1", [](GpuCommandList& l) { return l.Dispatch(0, 1, 1, 0); }, false},
        {"dispatch 1, 0, 1", [](GpuCommandList& l) { return l.Dispatch(1, 0, 1, 0); }, false},
        {"dispatch 1, 1, 0", [](GpuCommandList& l) { return l.Dispatch(1, 1, 0, 0); }, false},
        {"dispatch 65536, 65536, 1", [](GpuCommandList& l) { return l.Dispatch(65536, 65536, 1, 0); }, true},
        {"dispatch 65536, 1, 65536", [](GpuCommandList& l) { return l.Dispatch(65536, 1, 65536, 0); }, true},
    };
    recorder.State().stages[kShaderStageCompute] = compute;
    size_t expected = 0;
    for (const Case& c : cases) {
        PacketEntry* entry = c.record(recorder);
        EXPECT_EQ(entry != nullptr, c.recorded) << c.name;
        expected += c.recorded ? 1 : 0;
    }
    EXPECT_EQ(Listed().size(), expected);
}

TEST_F(CommandRecordingTest, DispatchesNeedAComputeStage)
{
    EXPECT_EQ(recorder.Dispatch(1, 1, 1, 0), nullptr);
    EXPECT_EQ(recorder.DispatchIndirect(nullptr, 0), nullptr);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(CommandRecordingTest, ADispatchWithoutRenderTargetsCarriesNoViewData)
{
    recorder.State().stages[kShaderStageCompute] = compute;
    // Targets named without a set: there is no set to take view data from.
    GpuDescriptorData uav;
    const GpuDescriptorData* uavs[2] = {&uav, &uav};
    recorder.State().SetRenderTargetLayout(nullptr, uavs, 2);
    PacketEntry* entry = recorder.Dispatch(4, 2, 1, 9);
    ASSERT_NE(entry, nullptr);
    const auto* packet = static_cast<const DispatchPacket*>(entry->packet);
    EXPECT_EQ(packet->type, 13u);
    EXPECT_EQ(packet->x, 4u);
    EXPECT_EQ(packet->y, 2u);
    EXPECT_EQ(packet->z, 1u);
    EXPECT_EQ(packet->zero, 0u);
    EXPECT_EQ(packet->flag, 9u);
    EXPECT_EQ(packet->renderTargets, nullptr);
    EXPECT_EQ(packet->bindingTable, reinterpret_cast<const uint8_t*>(packet) + kDispatchHeadBytes);
    // The binding table starts with the compute program and holds the bound constant buffer.
    const void* program = nullptr;
    std::memcpy(&program, packet->bindingTable, 8);
    EXPECT_EQ(program, compute->Implementation());
    EXPECT_EQ(packet->bindingTable[16], 0xC1);
    // 56 + D + B bytes, D = 0: the next packet starts after them (rounded to 8).
    const uint32_t tableBytes = compute->StageDataSize() + 16;
    auto* next = static_cast<uint8_t*>(recorder.AllocatePacket(37, 8));
    EXPECT_EQ(next, reinterpret_cast<const uint8_t*>(packet) + ((kDispatchExtraBytes + tableBytes + 7) & ~7u));
}

TEST_F(CommandRecordingTest, DispatchesCopyTheRenderTargetViewDataBeforeTheirTable)
{
    recorder.State().stages[kShaderStageCompute] = compute;
    GpuDescriptorData uav;
    std::memset(uav.bytes, 0x5A, 16);
    const GpuDescriptorData* uavs[2] = {&uav, nullptr};
    int layout = 0;
    recorder.State().SetRenderTargetLayout(&layout, uavs, 2);
    GpuResource arguments(GpuObjectKind::kBuffer, 0);
    PacketEntry* entry = recorder.DispatchIndirect(&arguments, 24);
    ASSERT_NE(entry, nullptr);
    const auto* packet = static_cast<const DispatchIndirectPacket*>(entry->packet);
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    EXPECT_EQ(packet->type, 14u);
    EXPECT_EQ(packet->argumentOffset, 24u);
    EXPECT_EQ(packet->renderTargets, &layout);
    EXPECT_EQ(packet->bindingTable, bytes + kDispatchHeadBytes + 32);
    EXPECT_EQ(bytes[kDispatchHeadBytes], 0x5A);
    EXPECT_EQ(bytes[kDispatchHeadBytes + 16], 0);
}

TEST_F(CommandRecordingTest, CopiesSkipANullSideAndDefaultToTheWholeSource)
{
    GpuResource buffer(GpuObjectKind::kBuffer, 0);
    GpuBufferDesc bufferDesc;
    bufferDesc.size = 4096;
    buffer.AttachImplementation(new GpuBufferImpl(&buffer, bufferDesc));
    GpuResource texture(GpuObjectKind::kTexture, 0);
    GpuTexture2DDesc textureDesc;
    textureDesc.width = 320;
    textureDesc.height = 200;
    textureDesc.mipCount = 3;
    texture.AttachImplementation(new GpuTextureImpl(&texture, textureDesc));

    EXPECT_EQ(recorder.CopyTextureRegion(nullptr, 0, 0, 0, &buffer, 0), nullptr);
    EXPECT_EQ(recorder.CopyTextureRegion(&buffer, 0, 0, 0, nullptr, 0), nullptr);

    const auto* fromBuffer =
        static_cast<const CopyTextureRegionPacket*>(recorder.CopyTextureRegion(&buffer, 0, 64, 0, &buffer, 0)->packet);
    EXPECT_EQ(fromBuffer->type, 26u);
    EXPECT_EQ(fromBuffer->x, 64u);
    EXPECT_EQ(fromBuffer->z, 0u);
    const uint32_t wholeBuffer[6] = {0, 0, 0, 4096, 1, 1};
    EXPECT_EQ(std::memcmp(fromBuffer->box, wholeBuffer, 24), 0);

    const auto* fromTexture = static_cast<const CopyTextureRegionPacket*>(
        recorder.CopyTextureRegion(&texture, 1, 2, 3, &texture, 0)->packet);
    EXPECT_EQ(fromTexture->destinationSubresource, 1u);
    EXPECT_EQ(fromTexture->y, 3u);
    EXPECT_EQ(fromTexture->destination, texture.Implementation());
    const uint32_t wholeTexture[6] = {0, 0, 0, 320, 200, 1};
    EXPECT_EQ(std::memcmp(fromTexture->box, wholeTexture, 24), 0);

    const uint32_t box[6] = {8, 0, 0, 72, 1, 1};
    const auto* boxed = static_cast<const CopyTextureRegionPacket*>(
        recorder.CopyTextureRegion(&texture, 0, 0, 0, &buffer, 2, box)->packet);
    EXPECT_EQ(boxed->sourceSubresource, 2u);
    EXPECT_EQ(std::memcmp(boxed->box, box, 24), 0);
    EXPECT_EQ(Listed().size(), 3u);
    buffer.ReleaseContents();
    texture.ReleaseContents();
}

TEST_F(CommandRecordingTest, APredicationPairClearsUnderTheLaterKey)
{
    int query = 0;
    recorder.SetSortKey(10);
    PacketEntry* opened = recorder.BeginPredication(&query, 4);
    ASSERT_NE(opened, nullptr);
    recorder.SetSortKey(20);
    PacketEntry* closed = recorder.EndPredication(opened);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(recorder.EndPredication(nullptr), nullptr);
    const auto* set = static_cast<const PredicationPacket*>(opened->packet);
    const auto* clear = static_cast<const PredicationPacket*>(closed->packet);
    EXPECT_EQ(clear, set + 1);
    EXPECT_EQ(set->type, 18u);
    EXPECT_EQ(clear->type, 18u);
    EXPECT_EQ(set->mode, kPacketModeBegin);
    EXPECT_EQ(clear->mode, kPacketModeEnd);
    EXPECT_EQ(clear->operation, 4u);
    EXPECT_EQ(clear->query, &query);
    EXPECT_EQ(closed->key, 20u);
}

TEST_F(CommandRecordingTest, SplitPointsMarkWhereWorkersDivideTheStream)
{
    recorder.DrawIndexed(3, 0, 0);
    PacketEntry* split = recorder.PushSplitPoint();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(TypeOf(split->packet), kSplitPointPacketType);
    EXPECT_EQ(PacketBytes(GpuPacketType::kSplitPoint), 8u);
    recorder.DrawIndexed(3, 0, 0);
    const std::vector<PacketEntry> listed = Listed();
    uint32_t start = 0, end = 0;
    // Two translating workers and the finishing one: the second starts at the split point.
    ChooseTranslationShare(listed.data(), static_cast<uint32_t>(listed.size()), 1, 3, &start, &end);
    EXPECT_EQ(start, 1u);
}

TEST_F(CommandRecordingTest, TheSixtyFourthPushLinksASecondBlockThatTheSortSkips)
{
    std::vector<uint64_t> keys;
    for (uint32_t i = 0; i < 70; ++i) {
        recorder.SetSortKey(1000 - i);
        ASSERT_NE(recorder.PushSplitPoint(), nullptr);
    }
    SortedListSlot slot;
    recorder.SortEntries(slot);
    // 63 + 7 entries and one link.
    ASSERT_EQ(slot.count.load(), 71u);
    uint32_t links = 0;
    uint64_t previous = 0;
    for (uint32_t i = 0; i < 71; ++i) {
        const PacketEntry& e = slot.entries.load()[i];
        if (e.packet == nullptr) {
            ++links;
            continue;
        }
        EXPECT_GE(e.key, previous);
        previous = e.key;
    }
    EXPECT_EQ(links, 1u);
}

TEST_F(CommandRecordingTest, KeysOrderPacketsAcrossThreadsAndEqualKeysKeepRecordingOrder)
{
    GpuCommandList other{memory};
    other.Reset();
    std::vector<const void*> early, late;
    std::thread lateThread([&] {
        other.SetSortKey(200);
        for (int i = 0; i < 100; ++i)
            late.push_back(other.PushSplitPoint()->packet);
    });
    std::thread earlyThread([&] {
        recorder.SetSortKey(100);
        for (int i = 0; i < 100; ++i)
            early.push_back(recorder.PushSplitPoint()->packet);
    });
    lateThread.join();
    earlyThread.join();
    // The later key's list has the lower index: the key alone decides.
    SortedListSlot slots[2];
    other.SortEntries(slots[0]);
    recorder.SortEntries(slots[1]);
    std::vector<PacketEntry> merged(CountSortedEntries(slots, 2));
    const uint32_t n = MergeSortedLists(slots, 2, merged.data());
    std::vector<const void*> order;
    for (uint32_t i = 0; i < n; ++i)
        if (merged[i].packet != nullptr)
            order.push_back(merged[i].packet);
    std::vector<const void*> expected = early;
    expected.insert(expected.end(), late.begin(), late.end());
    EXPECT_EQ(order, expected);
}

class TinyCommandMemoryTest : public CommandRecordingTest {
protected:
    TinyCommandMemoryTest() : CommandRecordingTest(GpuCommandList::kBlockBytes + 3 * GpuCommandList::kNodeBytes) {}
};

TEST_F(TinyCommandMemoryTest, AfterOverflowPacketsThatFitTheBlockAreStillListed)
{
    ASSERT_NE(recorder.PushSplitPoint(), nullptr);
    // No second block can be had: the frame is marked and the draw records nothing.
    EXPECT_EQ(recorder.AllocatePacket(37, GpuCommandList::kBlockBytes), nullptr);
    EXPECT_TRUE(memory.Overflowed());
    EXPECT_NE(recorder.PushSplitPoint(), nullptr);
    EXPECT_NE(recorder.DrawIndexed(3, 0, 0), nullptr);
    SortedListSlot slot;
    recorder.SortEntries(slot);
    EXPECT_EQ(slot.count.load(), 3u);
}

}  // namespace
