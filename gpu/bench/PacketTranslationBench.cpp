// The translation of 200k draw packets with typical state churn (a new topology, blend or depth
// word every few draws, new targets every 64) through a command context that does nothing,
// against the bare pass that reads each packet's type and state block.
#include "gpu/CommandContext.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/commands/GpuPackets.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kPackets = 200000;

class CountingContext : public CommandContext {
public:
    uint64_t calls = 0;
    void ClearRenderTarget(const ClearRenderTargetPacket&) override { ++calls; }
    void ClearDepthStencil(const ClearDepthStencilPacket&) override { ++calls; }
    void ClearUnorderedAccessFloat(const ClearUavFloatPacket&) override { ++calls; }
    void ClearUnorderedAccessUint(const ClearUavUintPacket&) override { ++calls; }
    void Draw(const DrawPacket&) override { ++calls; }
    void DrawIndexed(const DrawIndexedPacket&) override { ++calls; }
    void DrawInstanced(const DrawInstancedPacket&) override { ++calls; }
    void DrawIndirect(const DrawIndirectPacket&) override { ++calls; }
    void DrawIndexedInstanced(const DrawIndexedInstancedPacket&) override { ++calls; }
    void DrawIndexedIndirect(const DrawIndirectPacket&) override { ++calls; }
    void Dispatch(const DispatchPacket&) override { ++calls; }
    void DispatchIndirect(const DispatchIndirectPacket&) override { ++calls; }
    void ResetState() override { ++calls; }
    void SetRenderTargets(const void*) override { ++calls; }
    void SetRenderTargetsAndUavs(const void*, const uint8_t*) override { ++calls; }
    void ClearTargetFormats(const void*) override { ++calls; }
    void SetUnorderedAccessTargets(const void*, const uint8_t*) override { ++calls; }
    void SetBlendStates(const uint32_t*, uint32_t, uint32_t, const float*) override { ++calls; }
    void SetBlendState(uint32_t, const float*) override { ++calls; }
    void SetDepthStencilState(uint64_t) override { ++calls; }
    void SetRasterizerState(uint64_t) override { ++calls; }
    void SetScissorRect(const int32_t*) override { ++calls; }
    void SetIndexBuffer(const void*) override { ++calls; }
    void SetPrimitiveTopology(uint32_t) override { ++calls; }
    void SetShadingRate(uint32_t, uint64_t) override { ++calls; }
    void SetShaderStageMask(uint32_t) override { ++calls; }
    void SetGraphicsShaders(const DrawStateBlock&, uint32_t, uint32_t) override { ++calls; }
    void SetComputeShader(const uint8_t*) override { ++calls; }
    uint32_t TargetSetKind(const void*) const override { return 1; }
    uint32_t TargetSetUavCount(const void*) const override { return 0; }
    uint32_t TargetSetDepthFormat(const void*) const override { return 0; }
    bool BeginCommandList(const TranslationFrame&) override { return true; }
    int32_t EndCommandList() override { return 0; }
    CallbackRecord GetNativeInfo() override { return {}; }
};

const std::vector<DrawIndexedPacket>& Packets()
{
    static int sets[8];
    static int buffers[4];
    static const std::vector<DrawIndexedPacket> packets = [] {
        std::vector<DrawIndexedPacket> made(kPackets);
        for (uint32_t i = 0; i < kPackets; ++i) {
            DrawIndexedPacket& draw = made[i];
            draw.type = 5;
            draw.indexCount = 36;
            draw.state.flags = 3u | ((i % 8 == 0 ? 4u : 5u) << 12);
            draw.state.depthStencilWord = (i % 5 == 0) ? 0xFFFF00001C000003ull : 0xFFFF00001C00000Bull;
            draw.state.rasterizerWord = 0x27;
            draw.state.blendWordOrHash = (i % 3 == 0) ? 0x78020011u : 0x78020010u;
            draw.state.indexBuffer = &buffers[i % 4 == 0 ? 1 : 0];
            draw.state.renderTargetLayout = &sets[(i / 64) % 8];
        }
        return made;
    }();
    return packets;
}

void BM_TranslateDrawPackets(benchmark::State& state)
{
    const std::vector<DrawIndexedPacket>& packets = Packets();
    CountingContext context;
    RenderWorkerContext worker(0, nullptr, 0);
    for (auto _ : state) {
        worker.ResetCache(context);
        for (const DrawIndexedPacket& packet : packets)
            worker.TranslatePacket(context, &packet);
        benchmark::DoNotOptimize(context.calls);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPackets);
}

void BM_ReadTypeAndStateBlock(benchmark::State& state)
{
    const std::vector<DrawIndexedPacket>& packets = Packets();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const DrawIndexedPacket& packet : packets) {
            const void* address = &packet;
            benchmark::DoNotOptimize(address);
            const auto* read = static_cast<const DrawIndexedPacket*>(address);
            sum += read->type + read->state.flags + read->state.depthStencilWord + read->state.rasterizerWord +
                   read->state.blendWordOrHash + reinterpret_cast<uintptr_t>(read->state.renderTargetLayout);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPackets);
}

BENCHMARK(BM_TranslateDrawPackets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTypeAndStateBlock)->Unit(benchmark::kMillisecond);

}  // namespace
