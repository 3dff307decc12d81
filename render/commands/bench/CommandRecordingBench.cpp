// GpuCommandList::DrawIndexed with a realistic state (vertex and pixel stages, 4 constant
// buffers, 8 resources, 2 samplers, 2 vertex buffers): one thread against its peer, a memcpy
// of the same total bytes, and one list per hardware thread recording at once on a shared
// command memory.
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/commands/GpuPackets.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kDrawsPerFrame = 100000;
constexpr uint32_t kFramesPerIteration = 10;  // 1M draws

// The shaders and bound objects of the typical draw, shared by every recorder.
struct TypicalDrawState {
    BindingLayoutCache layouts;
    ShaderHandle* vertex = nullptr;
    ShaderHandle* pixel = nullptr;
    GpuDescriptorData constants[4];
    GpuDescriptorData views[8];
    int streamBuffers[2] = {};
    int inputLayout = 0;

    TypicalDrawState()
    {
        const uint32_t vertexWords[] = {0 | (0u << 16), 1 | (1u << 16)};
        vertex = MakeTestShader(layouts, kShaderStageVertex, LayoutDescription(2, 0, 0, 0, 1), vertexWords);
        const uint32_t pixelWords[] = {0 | (2u << 16), 1 | (3u << 16), 0 | (20u << 16), 1 | (21u << 16),
                                       2 | (22u << 16), 3 | (23u << 16), 4 | (24u << 16), 5 | (25u << 16),
                                       6 | (26u << 16), 7 | (27u << 16), 0 | (4u << 16), 1 | (5u << 16)};
        pixel = MakeTestShader(layouts, kShaderStagePixel, LayoutDescription(2, 8, 2, 0), pixelWords);
        for (uint32_t i = 0; i < 4; ++i)
            std::memset(constants[i].bytes, static_cast<int>(i + 1), 16);
        for (uint32_t i = 0; i < 8; ++i) {
            std::memset(views[i].bytes, static_cast<int>(i + 16), 16);
            views[i].implementation = &views[i];
        }
    }
    ~TypicalDrawState()
    {
        vertex->Release();
        pixel->Release();
        layouts.Clear();
    }
    void Bind(GpuCommandList& recorder) const
    {
        recorder.Reset();
        RecorderState& state = recorder.State();
        state.stages[kShaderStageVertex] = vertex;
        state.stages[kShaderStagePixel] = pixel;
        for (uint32_t i = 0; i < 4; ++i)
            state.constantBuffers[i] = &constants[i];
        for (uint32_t i = 0; i < 8; ++i)
            state.resources[20 + i] = &views[i];
        state.SetVertexStream(0, VertexStreamRecord{&streamBuffers[0], 24, 0});
        state.SetVertexStream(1, VertexStreamRecord{&streamBuffers[1], 16, 0});
        state.SetVertexInputLayout(&inputLayout, 1);
    }
    // Bytes one draw writes: its packet, its state data and its entry.
    uint32_t DrawBytes() const
    {
        return sizeof(DrawIndexedPacket) + 32 + vertex->StageDataSize() + pixel->StageDataSize() + sizeof(PacketEntry);
    }
};

TypicalDrawState& Typical()
{
    static TypicalDrawState typical;
    return typical;
}

// Room for `draws` typical draws on each of `lists` recorders (packet blocks and entry nodes,
// with the sort room entry nodes are charged for).
uint32_t HalfSizeFor(uint32_t draws, uint32_t lists)
{
    const uint64_t perList = uint64_t{draws} * (Typical().DrawBytes() + 64) + (1u << 20);
    return static_cast<uint32_t>(perList * lists);
}

void BM_DrawIndexedTypical(benchmark::State& state)
{
    const uint32_t half = HalfSizeFor(kDrawsPerFrame, 1);
    std::vector<uint8_t> block(2ull * half);
    CommandMemory memory;
    memory.Attach(block.data(), half);
    GpuCommandList recorder(memory);
    for (auto _ : state) {
        for (uint32_t frame = 0; frame < kFramesPerIteration; ++frame) {
            memory.BeginFrame();
            Typical().Bind(recorder);
            for (uint32_t i = 0; i < kDrawsPerFrame; ++i)
                benchmark::DoNotOptimize(recorder.DrawIndexed(36, i, 0));
        }
        benchmark::ClobberMemory();
    }
    if (memory.Overflowed())
        state.SkipWithError("command memory overflowed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFramesPerIteration * kDrawsPerFrame *
                            Typical().DrawBytes());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFramesPerIteration * kDrawsPerFrame);
}
BENCHMARK(BM_DrawIndexedTypical)->Unit(benchmark::kMillisecond);

void BM_DrawIndexedPeerMemcpy(benchmark::State& state)
{
    const size_t frameBytes = size_t{kDrawsPerFrame} * Typical().DrawBytes();
    std::vector<uint8_t> source(frameBytes, 0x5C);
    std::vector<uint8_t> target(frameBytes);
    for (auto _ : state) {
        for (uint32_t frame = 0; frame < kFramesPerIteration; ++frame) {
            std::memcpy(target.data(), source.data(), frameBytes);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFramesPerIteration * frameBytes);
}
BENCHMARK(BM_DrawIndexedPeerMemcpy)->Unit(benchmark::kMillisecond);

// One recorder per hardware thread, all on one command memory, each recording its share of
// the frame at once.
void BM_DrawIndexedEveryCore(benchmark::State& state)
{
    const uint32_t threads = std::max(1u, std::thread::hardware_concurrency());
    const uint32_t draws = 25000;
    const uint32_t half = HalfSizeFor(draws, threads);
    std::vector<uint8_t> block(2ull * half);
    CommandMemory memory;
    memory.Attach(block.data(), half);
    std::vector<std::unique_ptr<GpuCommandList>> recorders;
    for (uint32_t t = 0; t < threads; ++t)
        recorders.push_back(std::make_unique<GpuCommandList>(memory));
    for (auto _ : state) {
        memory.BeginFrame();
        std::vector<std::thread> workers;
        for (uint32_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                GpuCommandList& recorder = *recorders[t];
                Typical().Bind(recorder);
                for (uint32_t i = 0; i < draws; ++i)
                    benchmark::DoNotOptimize(recorder.DrawIndexed(36, i, 0));
            });
        for (std::thread& worker : workers)
            worker.join();
    }
    if (memory.Overflowed())
        state.SkipWithError("command memory overflowed");
    state.counters["threads"] = threads;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * threads * draws * Typical().DrawBytes());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * threads * draws);
}
BENCHMARK(BM_DrawIndexedEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
