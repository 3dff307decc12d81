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
#include "tools/shaderblob/ShaderBlobWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>

namespace {

std::vector<uint8_t> BenchShader(host::gpu::ShaderStage stage, const char* kernel,
                                 std::vector<host::gpu::ShaderBinding> bindings, uint32_t outputs)
{
    ShaderBlobContent content;
    content.stage = stage;
    content.kernel = kernel;
    content.bindings = std::move(bindings);
    content.outputCount = outputs;
    return WriteBytecodeContainer({{"DX12", WriteShaderBlob(content)}});
}

void BM_PipelineCacheHit(benchmark::State& state)
{
    using namespace host::gpu;
    RegisterShaderKernel("bench.vertex", 1);
    RegisterShaderKernel("bench.pixel", 2);
    Device* device = Device::Create();
    PipelineCache& cache = PipelineCache::Instance();
    cache.Initialize(0, device);
    BindingLayoutCache layouts;
    uint8_t description[BindingLayout::kDescriptionBytes] = {};
    const uint32_t count = 4 | (8u << 8) | (2u << 16);
    std::memcpy(description + BindingLayout::kCountWordOffset, &count, 4);
    const uint32_t words[14] = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    BindingLayout* layout = layouts.Acquire(description, words);
    std::vector<ShaderBinding> vertexBindings;
    for (uint8_t r = 0; r < 4; ++r)
        vertexBindings.push_back({ShaderBindingKind::kConstantBuffer, r});
    const std::vector<uint8_t> vertexBytes = BenchShader(ShaderStage::kVertex, "bench.vertex", vertexBindings, 0);
    const std::vector<uint8_t> pixelBytes = BenchShader(ShaderStage::kPixel, "bench.pixel", {}, 1);
    ShaderHandle* vertex = CreateShaderHandle(kShaderStageVertex, vertexBytes.data(), vertexBytes.size(), layout);
    ShaderHandle* pixel = CreateShaderHandle(kShaderStagePixel, pixelBytes.data(), pixelBytes.size(), layout);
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
    layout->Release();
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
