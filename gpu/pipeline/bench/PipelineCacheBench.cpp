// PipelineCache::GetGraphicsPipeline on a hit (key computation included) against its peer, an
// std::unordered_map<uint64_t, void*>::find on a precomputed key.
#include "gpu/format/GpuFormat.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/PipelineCache.h"
#include "gpu/pipeline/PipelineStateBlock.h"
#include "gpu/pipeline/RootLayoutBuilder.h"
#include "gpu/pipeline/RootSignatureCache.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "host/gpu/Device.h"
#include "host/gpu/ShaderKernels.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>

namespace {

void BM_PipelineCacheHit(benchmark::State& state)
{
    using namespace host::gpu;
    RegisterShaderKernel("bench.vertex", 1);
    RegisterShaderKernel("bench.pixel", 2);
    Device* device = Device::Create();
    PipelineCache& cache = PipelineCache::Instance();
    cache.Initialize(0, device);
    BindingLayoutCache layouts;
    const LayoutDescription description(4, 8, 2, 0);
    const uint32_t words[14] = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    std::vector<ShaderBinding> vertexBindings;
    for (uint8_t r = 0; r < 4; ++r)
        vertexBindings.push_back({ShaderBindingKind::kConstantBuffer, r});
    ShaderHandle* vertex = MakeTestShader(layouts, kShaderStageVertex, description, words, "bench.vertex", vertexBindings);
    ShaderHandle* pixel = MakeTestShader(layouts, kShaderStagePixel, description, words, "bench.pixel", {}, 1);
    RootLayoutBuilder builder;
    builder.Begin();
    builder.AddStageParameters(kShaderStageVertex, *vertex->Implementation());
    builder.AddStageParameters(kShaderStagePixel, *pixel->Implementation());
    RootSignatureCache rootSignatures(device, {});
    RootSignatureRecord record;
    rootSignatures.Get(&record, builder);
    PipelineStateBlock block;
    block.shaders[0] = vertex->Implementation();
    block.shaders[1] = pixel->Implementation();
    block.rasterizerWord = 0x27;
    block.blendWords[0] = 0x78020010;
    block.renderTargetCount = 1;
    block.renderTargetFormats[0] = kGpuFormatR8G8B8A8Unorm;
    block.UpdateFormatHash();
    ShaderPipelineMap& map = *vertex->Implementation()->PipelineMap();
    if (cache.GetGraphicsPipeline(map, record, block) == nullptr) {
        state.SkipWithError("no pipeline");
        return;
    }
    const bool keyOnly = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&block);
        if (keyOnly)
            benchmark::DoNotOptimize(ComputeGraphicsPipelineKey(record.hash, block));
        else
            benchmark::DoNotOptimize(cache.GetGraphicsPipeline(map, record, block));
    }
    vertex->Release();
    pixel->Release();
    layouts.Clear();
    rootSignatures.Clear();
    cache.Shutdown();
    device->Release();
}
// Argument 1 measures the key computation alone (the profile's split).
BENCHMARK(BM_PipelineCacheHit)->Arg(0)->Arg(1);

void BM_PipelineCachePeerUnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<uint64_t, void*> map;
    uint64_t key = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 64; ++i)
        map.emplace(key * (i + 1), &map);
    const uint64_t wanted = key * 7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&wanted);
        benchmark::DoNotOptimize(map.find(wanted));
    }
}
BENCHMARK(BM_PipelineCachePeerUnorderedMapFind);

}  // namespace
