#include "gpu/CallbackPacket.h"
#include "gpu/CommandContext.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/commands/GpuPacketMerge.h"
#include "gpu/commands/GpuPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace packet_translation_test {

// Workers that wait at the end of their lists until all have arrived (or the test gives up).
class EndBarrier {
public:
    explicit EndBarrier(uint32_t workers) : m_workers(workers) {}
    // False when the others did not all arrive within the time-out.
    bool Arrive()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(lock, std::chrono::seconds(3), [&] { return m_arrived >= m_workers; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint32_t m_workers;
    uint32_t m_arrived = 0;
};

// Records the name of every operation the translation calls.
class RecordingContext : public CommandContext {
public:
    std::vector<std::string> calls;
    bool refuseBegin = false;
    EndBarrier* barrier = nullptr;
    bool barrierReached = true;
    uint32_t depthFormat = 0;

    void ClearRenderTarget(const ClearRenderTargetPacket&) override { calls.push_back("ClearRenderTarget"); }
    void ClearDepthStencil(const ClearDepthStencilPacket&) override { calls.push_back("ClearDepthStencil"); }
    void ClearUnorderedAccessFloat(const ClearUavFloatPacket&) override { calls.push_back("ClearUavFloat"); }
    void ClearUnorderedAccessUint(const ClearUavUintPacket&) override { calls.push_back("ClearUavUint"); }
    void Draw(const DrawPacket&) override { calls.push_back("Draw"); }
    void DrawIndexed(const DrawIndexedPacket&) override { calls.push_back("DrawIndexed"); }
    void DrawInstanced(const DrawInstancedPacket&) override { calls.push_back("DrawInstanced"); }
    void DrawIndirect(const DrawIndirectPacket&) override { calls.push_back("DrawIndirect"); }
    void DrawIndexedInstanced(const DrawIndexedInstancedPacket&) override { calls.push_back("DrawIndexedInstanced"); }
    void DrawIndexedIndirect(const DrawIndirectPacket&) override { calls.push_back("DrawIndexedIndirect"); }
    void Dispatch(const DispatchPacket&) override { calls.push_back("Dispatch"); }
    void DispatchIndirect(const DispatchIndirectPacket&) override { calls.push_back("DispatchIndirect"); }
    void CopyResource(const CopyResourcePacket&) override { calls.push_back("CopyResource"); }
    void CopyToBackBuffer(const void*) override { calls.push_back("CopyToBackBuffer"); }
    void ResetState() override { calls.push_back("ResetState"); }
    void SetRenderTargets(const void*) override { calls.push_back("SetRenderTargets"); }
    void SetRenderTargetsAndUavs(const void*, const uint8_t*) override { calls.push_back("SetRenderTargetsAndUavs"); }
    void ClearTargetFormats(const void*) override { calls.push_back("ClearTargetFormats"); }
    void SetUnorderedAccessTargets(const void*, const uint8_t*) override { calls.push_back("SetUnorderedAccessTargets"); }
    void SetBlendStates(const uint32_t*, uint32_t, uint32_t, const float*) override { calls.push_back("SetBlendStates"); }
    void SetBlendState(uint32_t, const float*) override { calls.push_back("SetBlendState"); }
    void SetDepthStencilState(uint64_t word) override
    {
        calls.push_back("SetDepthStencilState");
        lastDepthStencil = word;
    }
    void SetRasterizerState(uint64_t) override { calls.push_back("SetRasterizerState"); }
    void SetScissorRect(const int32_t*) override { calls.push_back("SetScissorRect"); }
    void SetIndexBuffer(const void*) override { calls.push_back("SetIndexBuffer"); }
    void SetPrimitiveTopology(uint32_t) override { calls.push_back("SetPrimitiveTopology"); }
    void SetShadingRate(uint32_t, uint64_t) override { calls.push_back("SetShadingRate"); }
    void SetShaderStageMask(uint32_t) override { calls.push_back("SetShaderStageMask"); }
    void SetGraphicsShaders(const DrawStateBlock&, uint32_t, uint32_t) override { calls.push_back("SetGraphicsShaders"); }
    void SetComputeShader(const uint8_t*) override { calls.push_back("SetComputeShader"); }
    uint32_t TargetSetKind(const void*) const override { return 1; }
    uint32_t TargetSetUavCount(const void*) const override { return 0; }
    uint32_t TargetSetDepthFormat(const void*) const override { return depthFormat; }
    bool BeginCommandList(const TranslationFrame&) override
    {
        calls.push_back("BeginCommandList");
        return !refuseBegin;
    }
    int32_t EndCommandList() override
    {
        calls.push_back("EndCommandList");
        if (barrier != nullptr)
            barrierReached = barrier->Arrive();
        return 0;
    }
    void AbandonCommandList() override
    {
        if (barrier != nullptr)
            barrierReached = barrier->Arrive();
    }
    CallbackRecord GetNativeInfo() override { return {nullptr, 0, 2, nullptr}; }

    uint64_t lastDepthStencil = 0;
};

int g_set = 0;

DrawPacket MakeDraw()
{
    DrawPacket draw{};
    draw.type = 4;
    draw.vertexCount = 3;
    draw.state.flags = 3u | (5u << 12);  // vertex and pixel stages, triangle lists
    draw.state.depthStencilWord = 0xFFFF00001C000001ull;
    draw.state.rasterizerWord = 0x27;
    draw.state.blendWordOrHash = 0x78020010;
    draw.state.renderTargetLayout = &g_set;
    return draw;
}

class PacketTranslationTest : public ::testing::Test {
protected:
    // Calls after the given position, without the draws themselves.
    static std::vector<std::string> StateCalls(const std::vector<std::string>& calls, size_t from)
    {
        std::vector<std::string> state;
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i] != "Draw")
                state.push_back(calls[i]);
        return state;
    }

    RecordingContext context;
    RenderWorkerContext worker{0, nullptr, 0};
};

TEST_F(PacketTranslationTest, ASecondIdenticalDrawSetsOnlyItsShaders)
{
    const DrawPacket draw = MakeDraw();
    worker.ResetCache(context);
    worker.TranslatePacket(context, &draw);
    const std::vector<std::string> first = StateCalls(context.calls, 1);
    for (const char* name : {"SetShaderStageMask", "SetRenderTargets", "SetPrimitiveTopology", "SetGraphicsShaders",
                             "SetBlendState", "SetDepthStencilState"})
        EXPECT_NE(std::find(first.begin(), first.end(), name), first.end()) << name;
    const size_t before = context.calls.size();
    worker.TranslatePacket(context, &draw);
    EXPECT_EQ(StateCalls(context.calls, before), std::vector<std::string>{"SetGraphicsShaders"});
}

TEST_F(PacketTranslationTest, ABlendFactorWithinTheToleranceIsNotSetAgain)
{
    float factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    DrawPacket draw = MakeDraw();
    draw.state.flags |= 1u << 7;
    draw.state.stateData = reinterpret_cast<uint8_t*>(factor);
    worker.ResetCache(context);
    worker.TranslatePacket(context, &draw);
    for (float& component : factor)
        component += 1e-8f;
    const size_t before = context.calls.size();
    worker.TranslatePacket(context, &draw);
    EXPECT_EQ(StateCalls(context.calls, before), std::vector<std::string>{"SetGraphicsShaders"});
    factor[2] += 0.01f;
    const size_t changed = context.calls.size();
    worker.TranslatePacket(context, &draw);
    EXPECT_EQ(StateCalls(context.calls, changed), (std::vector<std::string>{"SetGraphicsShaders", "SetBlendState"}));
}

TEST_F(PacketTranslationTest, ACallbackWithItsResetFlagForcesEveryStateAgain)
{
    const DrawPacket draw = MakeDraw();
    static int called = 0;
    CallbackPacket callback;
    callback.function = [](void*, const void*, const CallbackRecord& record, void*) {
        EXPECT_EQ(record.interfaceKind, 2u);
        ++called;
    };
    worker.ResetCache(context);
    worker.TranslatePacket(context, &draw);
    const size_t first = context.calls.size();
    worker.TranslatePacket(context, &callback);  // no reset: nothing forgotten
    worker.TranslatePacket(context, &draw);
    EXPECT_EQ(StateCalls(context.calls, first), std::vector<std::string>{"SetGraphicsShaders"});
    callback.resetFlag = 1;
    worker.TranslatePacket(context, &callback);
    const size_t afterReset = context.calls.size();
    worker.TranslatePacket(context, &draw);
    const std::vector<std::string> again = StateCalls(context.calls, afterReset);
    for (const char* name : {"SetShaderStageMask", "SetRenderTargets", "SetPrimitiveTopology", "SetIndexBuffer",
                             "SetBlendState", "SetDepthStencilState", "SetRasterizerState", "SetShadingRate"})
        EXPECT_NE(std::find(again.begin(), again.end(), name), again.end()) << name;
    EXPECT_EQ(called, 2);
}

TEST_F(PacketTranslationTest, SplitPointsAndUnusedTypesMakeNoCall)
{
    const SplitPointPacket split{37, 0};
    const uint32_t unused[4] = {21, 0, 0, 0};
    worker.TranslatePacket(context, &split);
    worker.TranslatePacket(context, unused);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(PacketTranslationTest, WithoutSplitPointsTheFirstWorkerTranslatesEverything)
{
    const DrawPacket draw = MakeDraw();
    const CopyResourcePacket copy{25, 0, nullptr, nullptr};
    std::vector<PacketEntry> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back({static_cast<uint64_t>(i), i % 2 != 0 ? static_cast<const void*>(&copy) : &draw});
    TranslationFrame frame;
    frame.entries = entries.data();
    frame.count = static_cast<uint32_t>(entries.size());
    constexpr uint32_t kWorkers = 7;
    for (uint32_t w = 0; w < kWorkers; ++w) {
        SCOPED_TRACE(w);
        RecordingContext own;
        RenderWorkerContext translator(w, nullptr, 0);
        ASSERT_TRUE(translator.Translate(own, frame, kWorkers));
        const auto draws = std::count(own.calls.begin(), own.calls.end(), "Draw");
        const auto copies = std::count(own.calls.begin(), own.calls.end(), "CopyResource");
        EXPECT_EQ(draws, w == 0 ? 3 : 0);
        EXPECT_EQ(copies, w == 0 ? 3 : 0);
        EXPECT_EQ(std::count(own.calls.begin(), own.calls.end(), "CopyToBackBuffer"), w == kWorkers - 1 ? 1 : 0);
        EXPECT_EQ(own.calls.back(), "EndCommandList");
    }
}

TEST_F(PacketTranslationTest, AWorkerWhoseListCannotBeBegunStillReachesTheEndBarrier)
{
    constexpr uint32_t kWorkers = 3;
    EndBarrier barrier(kWorkers);
    RecordingContext contexts[kWorkers];
    std::vector<std::thread> threads;
    TranslationFrame frame;
    contexts[1].refuseBegin = true;
    for (uint32_t w = 0; w < kWorkers; ++w) {
        contexts[w].barrier = &barrier;
        threads.emplace_back([&, w] {
            RenderWorkerContext translator(w, nullptr, 0);
            translator.Translate(contexts[w], frame, kWorkers);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t w = 0; w < kWorkers; ++w)
        EXPECT_TRUE(contexts[w].barrierReached) << "worker " << w << " waited for a worker that never came";
    EXPECT_EQ(std::count(contexts[1].calls.begin(), contexts[1].calls.end(), "EndCommandList"), 0);
}

TEST_F(PacketTranslationTest, ReversedDepthTargetsMirrorTheDepthComparison)
{
    context.depthFormat = 0xA000;
    DrawPacket draw = MakeDraw();
    draw.state.depthStencilWord = (draw.state.depthStencilWord & ~0x1Cull) | (1u << 2) | 3;  // less, test and write
    worker.ResetCache(context);
    worker.TranslatePacket(context, &draw);
    EXPECT_EQ((context.lastDepthStencil >> 2) & 7, 4u);  // greater
}

}  // namespace packet_translation_test
