// GpuCommandList::WriteStateBlock for a typical draw (vertex and pixel shaders, 4 constant
// buffers, 8 views, 2 samplers) against its peer, a memcpy of the same bytes (the block and its
// state data).
#include "gpu/commands/CommandMemory.h"
#include "gpu/commands/DrawStateBlock.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBenchHalf = 64u << 20;
// Draws between two frame restarts (well inside a half).
constexpr uint32_t kDrawsPerFrame = 100000;

struct TypicalDraw {
    std::vector<uint8_t> memoryBlock = std::vector<uint8_t>(2ull * kBenchHalf);
    CommandMemory memory;
    GpuCommandList recorder{memory};
    BindingLayoutCache layouts;
    ShaderHandle* vertex = nullptr;
    ShaderHandle* pixel = nullptr;
    GpuDescriptorData constants[4];
    GpuDescriptorData views[8];
    uint32_t bytes = 0;

    TypicalDraw()
    {
        memory.Attach(memoryBlock.data(), kBenchHalf);
        const uint32_t vertexWords[] = {0 | (0u << 16), 1 | (1u << 16)};
        vertex = MakeTestShader(layouts, kShaderStageVertex, LayoutDescription(2, 0, 0, 0), vertexWords);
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
        Restart();
        bytes = sizeof(DrawStateBlock) + vertex->StageDataSize() + pixel->StageDataSize() + 32;
    }
    ~TypicalDraw()
    {
        vertex->Release();
        pixel->Release();
        layouts.Clear();
    }

    // A new frame, and the draw's state bound again.
    void Restart()
    {
        memory.BeginFrame();
        recorder.Reset();
        RecorderState& state = recorder.State();
        state.stages[kShaderStageVertex] = vertex;
        state.stages[kShaderStagePixel] = pixel;
        for (uint32_t i = 0; i < 4; ++i)
            state.constantBuffers[i] = &constants[i];
        for (uint32_t i = 0; i < 8; ++i)
            state.resources[20 + i] = &views[i];
    }
};

void BM_WriteStateBlockTypicalDraw(benchmark::State& state)
{
    TypicalDraw draw;
    DrawStateBlock block;
    uint32_t draws = 0;
    for (auto _ : state) {
        if (++draws == kDrawsPerFrame) {
            state.PauseTiming();
            draw.Restart();
            draws = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(draw.recorder.WriteStateBlock(&block));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * draw.bytes);
}
BENCHMARK(BM_WriteStateBlockTypicalDraw);

void BM_WriteStateBlockPeerMemcpy(benchmark::State& state)
{
    TypicalDraw draw;
    std::vector<uint8_t> source(draw.bytes, 0x5C);
    std::vector<uint8_t> target(64u << 20);
    size_t at = 0;
    for (auto _ : state) {
        if (at + draw.bytes > target.size())
            at = 0;
        std::memcpy(target.data() + at, source.data(), draw.bytes);
        benchmark::ClobberMemory();
        at += (draw.bytes + 7) & ~size_t{7};
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * draw.bytes);
}
BENCHMARK(BM_WriteStateBlockPeerMemcpy);

}  // namespace
