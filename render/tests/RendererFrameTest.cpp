#include "render/tests/RendererFixture.h"

#include <algorithm>

namespace renderer_testing {
namespace {

class RendererFrameTest : public RendererFixture, public ::testing::WithParamInterface<uint32_t> {};

// The stage markers of one frame: 14 view layers of 10 stage ids.
std::vector<uint64_t> ExpectedMarkerKeys()
{
    std::vector<uint64_t> keys;
    for (uint32_t slot = 0; slot < 14; ++slot) {
        const uint64_t layer = slot < 8 ? slot + 6 : slot - 8;
        for (uint32_t stage : Renderer::kStageIds)
            keys.push_back((stage + 4096 * layer) << 31);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST_P(RendererFrameTest, ReadyFramesRecordEveryPassOnceWithTheChainOnOneThread)
{
    Start(GetParam());
    WriteContent("shader/test.tex", "TEX");
    Log().requestingSlot = 5;
    Log().requestedPath = "shader/test.tex";
    ASSERT_TRUE(Initialize());
    ASSERT_EQ(renderer->GetInitContext().Count(), 1u);

    // Before readiness: nothing recorded, the passes not asked.
    Frame();
    for (const Entry& entry : MergedPackets()) {
        EXPECT_NE(entry.type, 37u);
        EXPECT_NE(entry.type, 20u);
    }
    ASSERT_TRUE(FramesUntilReady());
    for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
        EXPECT_EQ(Log().readyQuestions[slot].load(), 1u) << slot;

    uint32_t claimsBefore[5];
    for (uint32_t claim = 0; claim < 5; ++claim)
        claimsBefore[claim] = renderer->GetClaimsTaken(claim);
    const uint32_t finishesBefore = Log().finishes[37].load();
    for (uint32_t frame = 0; frame < 6; ++frame) {
        Log().Clear();
        Frame();
        std::vector<uint32_t> records;
        std::vector<std::thread::id> threads;
        {
            std::lock_guard<std::mutex> guard(Log().lock);
            records = Log().records;
            threads = Log().recordThreads;
        }
        std::vector<uint32_t> sorted = records;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.size(), Renderer::kPassCount) << frame;
        for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
            EXPECT_EQ(sorted[slot], slot);
        const auto at = [&records](uint32_t slot) { return std::find(records.begin(), records.end(), slot) - records.begin(); };
        // On the thread that recorded pass 9, passes 22 and 33 follow it directly.
        const std::thread::id chain = threads[at(9)];
        std::vector<uint32_t> onChain;
        for (size_t i = 0; i < records.size(); ++i)
            if (threads[i] == chain)
                onChain.push_back(records[i]);
        const auto nine = std::find(onChain.begin(), onChain.end(), 9u);
        ASSERT_LE(nine + 3, onChain.end());
        EXPECT_EQ(*(nine + 1), 22u);
        EXPECT_EQ(*(nine + 2), 33u);
        EXPECT_LT(at(9), at(22));
        EXPECT_LT(at(22), at(33));

        // 140 markers at the stage keys, and the passes' packets, all in key order.
        const std::vector<Entry> packets = MergedPackets();
        std::vector<uint64_t> markers;
        uint32_t tagged = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            if (i > 0) {
                EXPECT_LE(packets[i - 1].key, packets[i].key);
            }
            if (packets[i].type == 37)
                markers.push_back(packets[i].key);
            if (packets[i].type == 20) {
                const auto* tag = static_cast<const ShadingRatePacket*>(packets[i].packet);
                EXPECT_EQ(packets[i].key, TestPassKey(tag->value));
                ++tagged;
            }
        }
        EXPECT_EQ(markers, ExpectedMarkerKeys());
        EXPECT_EQ(tagged, Renderer::kPassCount);
        // Every claim is taken once a frame.
        for (uint32_t claim = 0; claim < 5; ++claim)
            EXPECT_EQ(renderer->GetClaimsTaken(claim), claimsBefore[claim] + frame + 1) << claim;
    }
    EXPECT_EQ(Log().finishes[37].load(), finishesBefore + 6);
    EXPECT_EQ(Log().finishes[0].load(), Log().finishes[37].load());
}

INSTANTIATE_TEST_SUITE_P(Workers, RendererFrameTest, ::testing::Values(1u, 2u));

class RendererGroupsTest : public RendererFixture {};

TEST_F(RendererGroupsTest, GroupsRunInTheFramesOrderAndTheSweepsReachEveryPass)
{
    Start(1);
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(FramesUntilReady());
    renderer->GetSceneInterface().SetSweepsPerFrame(1);
    const uint64_t claimsBefore = renderer->GetClaimsTaken(0);
    Frame();
    for (uint32_t group = 0; group < Renderer::kGroupCount; ++group)
        EXPECT_EQ(renderer->GetGroupRunOrder(group), group + 1) << group;
    EXPECT_EQ(renderer->GetClaimsTaken(0), claimsBefore + 1);
    for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot) {
        EXPECT_EQ(Log().prepares[slot].load(), 1u) << slot;
        EXPECT_EQ(Log().recordViews[slot].load(), 1u) << slot;
    }
    for (uint32_t group = 0; group < Renderer::kGroupCount; ++group)
        EXPECT_FALSE(renderer->IsGroupRunning(group)) << group;
}

TEST_F(RendererGroupsTest, AFalseReadyAnswerStopsTheRendererForGood)
{
    Start(1);
    Log().refusingSlot = 12;
    ASSERT_TRUE(Initialize());
    for (int frame = 0; frame < 20 && !renderer->IsStopped(); ++frame)
        Frame();
    EXPECT_TRUE(renderer->IsStopped());
    EXPECT_FALSE(renderer->IsReady() && !renderer->IsStopped());
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    // Every pass was asked once; nothing records after the stop.
    for (uint32_t slot = 0; slot < Renderer::kPassCount; ++slot)
        EXPECT_EQ(Log().readyQuestions[slot].load(), 1u) << slot;
    for (const Entry& entry : MergedPackets())
        EXPECT_NE(entry.type, 37u);
}

TEST_F(RendererGroupsTest, AResourceThatFailsToLoadStopsTheRendererAtTheGate)
{
    Start(1);
    Log().requestingSlot = 3;
    Log().requestedPath = "shader/missing.tec";
    ASSERT_TRUE(Initialize()) << "a requested resource that later fails does not fail start-up";
    for (int frame = 0; frame < 2000 && !renderer->IsStopped(); ++frame) {
        Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(renderer->IsStopped());
}

}  // namespace
}  // namespace renderer_testing
