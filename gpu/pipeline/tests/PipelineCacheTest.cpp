#include "gpu/pipeline/PipelineCache.h"

#include "gpu/format/GpuFormat.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/pipeline/GpuShader.h"
#include "gpu/pipeline/PackedStateWords.h"
#include "gpu/pipeline/PipelineStateBlock.h"
#include "gpu/pipeline/RootLayoutBuilder.h"
#include "gpu/pipeline/RootSignatureCache.h"
#include "gpu/pipeline/ShaderHandle.h"
#include "gpu/pipeline/tests/PipelineTestKit.h"
#include "gpu/state/DrawStateWords.h"
#include "host/gpu/Device.h"
#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/PipelineState.h"
#include "host/gpu/ShaderKernels.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pipeline_cache_test {

using namespace host::gpu;

class PipelineCacheTest : public ::testing::Test {
protected:
    PipelineCacheTest()
    {
        RegisterShaderKernel("cache.vertex", 1u << 0);
        RegisterShaderKernel("cache.pixel", 1u << 1);
        RegisterShaderKernel("cache.compute", 1u << 5);
        EXPECT_TRUE(cache.Initialize(0, device, {&CountReport, &reports}));
        const uint32_t words[] = {0, 0, 0};
        layout = layouts.Acquire(LayoutDescription(1, 1, 1, 0).bytes, words);
        vertexBytes = ContainedShader(ShaderStage::kVertex, "cache.vertex", {{ShaderBindingKind::kConstantBuffer, 0}});
        pixelBytes = ContainedShader(ShaderStage::kPixel, "cache.pixel",
                                     {{ShaderBindingKind::kShaderResource, 0}, {ShaderBindingKind::kSampler, 0}}, 1);
        vertex = CreateShaderHandle(kShaderStageVertex, vertexBytes.data(), vertexBytes.size(), layout);
        pixel = CreateShaderHandle(kShaderStagePixel, pixelBytes.data(), pixelBytes.size(), layout);
        builder.Begin();
        builder.AddStageParameters(kShaderStageVertex, *vertex->Implementation());
        builder.AddStageParameters(kShaderStagePixel, *pixel->Implementation());
        EXPECT_TRUE(rootSignatures.Get(&rootSignature, builder));
    }
    ~PipelineCacheTest() override
    {
        vertex->Release();
        pixel->Release();
        layout->Release();
        layouts.Clear();
        rootSignatures.Clear();
        cache.Shutdown();
        EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
        EXPECT_EQ(reports, 0);
        device->Release();
    }

    static void CountReport(void* context, int32_t) { ++*static_cast<int*>(context); }

    PipelineStateBlock Block() const
    {
        PipelineStateBlock block;
        block.shaders[0] = vertex->Implementation();
        block.shaders[1] = pixel->Implementation();
        block.depthStencilWord = kDefaultDepthStencilWord;
        block.rasterizerWord = 0x27;
        block.blendWords[0] = 0x78020010;
        block.renderTargetCount = 1;
        block.renderTargetFormats[0] = kGpuFormatR8G8B8A8Unorm;
        block.UpdateFormatHash();
        return block;
    }

    Device* device = Device::Create();
    PipelineCache& cache = PipelineCache::Instance();
    int reports = 0;
    BindingLayoutCache layouts;
    BindingLayout* layout = nullptr;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint8_t> pixelBytes;
    ShaderHandle* vertex = nullptr;
    ShaderHandle* pixel = nullptr;
    RootLayoutBuilder builder;
    RootSignatureCache rootSignatures{device, {}};
    RootSignatureRecord rootSignature;
};

TEST_F(PipelineCacheTest, BlendWordsTwoToEightAreNotPartOfTheKey)
{
    PipelineStateBlock block = Block();
    PipelineStateBlock other = block;
    for (uint32_t i = 1; i < 8; ++i)
        other.blendWords[i] = 0x12345678u + i;
    EXPECT_EQ(ComputeGraphicsPipelineKey(rootSignature.hash, block), ComputeGraphicsPipelineKey(rootSignature.hash, other));
    other.blendWords[0] ^= 1;
    EXPECT_NE(ComputeGraphicsPipelineKey(rootSignature.hash, block), ComputeGraphicsPipelineKey(rootSignature.hash, other));
    other = block;
    other.rasterizerWord ^= 1ull << 20;
    EXPECT_NE(ComputeGraphicsPipelineKey(rootSignature.hash, block), ComputeGraphicsPipelineKey(rootSignature.hash, other));
    EXPECT_NE(ComputeGraphicsPipelineKey(rootSignature.hash, block), ComputeGraphicsPipelineKey(rootSignature.hash + 1, block));
}

TEST_F(PipelineCacheTest, OneKeyCompilesOnceAndIsSharedByReference)
{
    const PipelineStateBlock block = Block();
    const uint64_t key = ComputeGraphicsPipelineKey(rootSignature.hash, block);
    ShaderPipelineMap& map = *vertex->Implementation()->PipelineMap();
    PipelineState* pipeline = cache.GetGraphicsPipeline(map, rootSignature, block);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
    EXPECT_EQ(cache.Library()->StoredCount(), 1u);
    // Found again in the shader's own map: no new reference.
    EXPECT_EQ(cache.GetGraphicsPipeline(map, rootSignature, block), pipeline);
    EXPECT_EQ(cache.References(key, false), 1u);

    // Another shader object with the same bytecode finds the bucket entry and only counts.
    ShaderHandle* twin = CreateShaderHandle(kShaderStageVertex, vertexBytes.data(), vertexBytes.size(), layout);
    PipelineStateBlock twinBlock = block;
    twinBlock.shaders[0] = twin->Implementation();
    EXPECT_EQ(cache.GetGraphicsPipeline(*twin->Implementation()->PipelineMap(), rootSignature, twinBlock), pipeline);
    EXPECT_EQ(cache.References(key, false), 2u);
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
    twin->Release();
    EXPECT_EQ(cache.References(key, false), 1u);
}

TEST_F(PipelineCacheTest, ALibraryOutOfMemoryGivesNullWithoutACompileAndIsRetried)
{
    const PipelineStateBlock block = Block();
    ShaderPipelineMap& map = *vertex->Implementation()->PipelineMap();
    cache.Library()->FailLoads(kOutOfMemory);
    EXPECT_EQ(cache.GetGraphicsPipeline(map, rootSignature, block), nullptr);
    EXPECT_EQ(device->PipelineCompileCount(), 0u);
    PipelineState* pipeline = cache.GetGraphicsPipeline(map, rootSignature, block);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
    EXPECT_EQ(cache.GetGraphicsPipeline(map, rootSignature, block), pipeline);
    EXPECT_EQ(cache.References(ComputeGraphicsPipelineKey(rootSignature.hash, block), false), 1u);
}

TEST_F(PipelineCacheTest, AStoredPipelineLoadsFromTheLibraryWithoutACompile)
{
    const PipelineStateBlock block = Block();
    const uint64_t key = ComputeGraphicsPipelineKey(rootSignature.hash, block);
    PipelineState* first = cache.GetGraphicsPipeline(*vertex->Implementation()->PipelineMap(), rootSignature, block);
    ASSERT_NE(first, nullptr);
    // The last user goes: the bucket entry and its pipeline go, the library keeps the name.
    cache.ReleasePipelines(*vertex->Implementation()->PipelineMap());
    EXPECT_EQ(cache.References(key, false), 0u);
    EXPECT_NE(cache.GetGraphicsPipeline(*vertex->Implementation()->PipelineMap(), rootSignature, block), nullptr);
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
}

TEST_F(PipelineCacheTest, ReleasingAMapLeavesAnEntryThatHoldsAnotherPipeline)
{
    const PipelineStateBlock block = Block();
    const uint64_t key = ComputeGraphicsPipelineKey(rootSignature.hash, block);
    ASSERT_NE(cache.GetGraphicsPipeline(*vertex->Implementation()->PipelineMap(), rootSignature, block), nullptr);
    ShaderPipelineMap stranger;
    stranger.pipelines[key] = reinterpret_cast<PipelineState*>(uintptr_t{0x1000});
    cache.ReleasePipelines(stranger);
    EXPECT_EQ(cache.References(key, false), 1u);
    EXPECT_TRUE(stranger.pipelines.empty());
}

TEST_F(PipelineCacheTest, ComputePipelinesAreFoundThroughTheirShader)
{
    const std::vector<uint8_t> bytes = ContainedShader(ShaderStage::kCompute, "cache.compute");
    ShaderHandle* compute = CreateShaderHandle(kShaderStageCompute, bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(compute, nullptr);
    RootLayoutBuilder computeBuilder;
    computeBuilder.Begin();
    computeBuilder.AddStageParameters(kShaderStageCompute, *compute->Implementation());
    RootSignatureRecord record;
    ASSERT_TRUE(rootSignatures.Get(&record, computeBuilder));
    PipelineState* pipeline = compute->Implementation()->GetComputePipeline(record);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_TRUE(pipeline->IsCompute());
    EXPECT_EQ(compute->Implementation()->GetComputePipeline(record), pipeline);
    const uint64_t key = ComputeComputePipelineKey(record.hash, compute->Implementation()->ShaderId());
    EXPECT_EQ(cache.References(key, true), 1u);
    compute->Release();
    EXPECT_EQ(cache.References(key, true), 0u);
}

TEST_F(PipelineCacheTest, ManyThreadsThroughManyShadersCompileOnce)
{
    constexpr uint32_t kThreads = 8;
    std::vector<ShaderHandle*> twins;
    for (uint32_t i = 0; i < kThreads; ++i)
        twins.push_back(CreateShaderHandle(kShaderStageVertex, vertexBytes.data(), vertexBytes.size(), layout));
    std::vector<PipelineState*> found(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            PipelineStateBlock block = Block();
            block.shaders[0] = twins[t]->Implementation();
            for (int i = 0; i < 100; ++i)
                found[t] = cache.GetGraphicsPipeline(*twins[t]->Implementation()->PipelineMap(), rootSignature, block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
    for (PipelineState* pipeline : found)
        EXPECT_EQ(pipeline, found[0]);
    const uint64_t key = ComputeGraphicsPipelineKey(rootSignature.hash, Block());
    EXPECT_EQ(cache.References(key, false), kThreads);
    for (ShaderHandle* twin : twins)
        twin->Release();
    EXPECT_EQ(cache.References(key, false), 0u);
}

TEST(PipelineNameTest, KeysAreNamedInSixteenLowerCaseDigits)
{
    wchar_t name[17];
    FormatPipelineName(0x0123456789ABCDEFull, name);
    EXPECT_EQ(std::wstring(name), L"0123456789abcdef");
}

TEST(PackedStateWordsTest, TheDefaultWordsUnpackToTheirStates)
{
    const uint32_t blend = 0x78020010;
    const BlendDesc blendDesc = UnpackBlendDesc(&blend, 1, false);
    EXPECT_FALSE(blendDesc.targets[0].blendEnable);
    EXPECT_EQ(blendDesc.targets[0].blendOp, 1u);        // add
    EXPECT_EQ(blendDesc.targets[0].srcBlend, 2u);       // one
    EXPECT_EQ(blendDesc.targets[0].destBlend, 1u);      // zero
    EXPECT_EQ(blendDesc.targets[0].srcBlendAlpha, 2u);  // one
    EXPECT_EQ(blendDesc.targets[0].writeMask, 15);

    const RasterizerDesc raster = UnpackRasterizerDesc(0x27);
    EXPECT_EQ(raster.fillMode, 3u);
    EXPECT_EQ(raster.cullMode, 3u);
    EXPECT_TRUE(raster.depthClip);
    EXPECT_TRUE(raster.frontCounterClockwise);

    const DepthStencilDesc depth = UnpackDepthStencilDesc(kDefaultDepthStencilWord);
    EXPECT_FALSE(depth.depthEnable);
    EXPECT_FALSE(depth.stencilEnable);
    EXPECT_EQ(depth.front.func, 8u);  // always
    EXPECT_EQ(depth.back.func, 8u);   // the back face copies the front
    EXPECT_EQ(depth.stencilReadMask, 0xFF);
    EXPECT_EQ(depth.stencilWriteMask, 0xFF);
}

TEST(PackedStateWordsTest, DepthBiasScalesByTheDepthClassAndTwoSidedFirstPassHasNone)
{
    // Half 1.0 (0x3C00) as the bias, 0.5 (0x3800) as the slope.
    const uint64_t word = 0x27ull | (0x3C00ull << 16) | (0x3800ull << 48);
    EXPECT_EQ(UnpackRasterizerDesc(word).depthBias, 65535);
    EXPECT_EQ(UnpackRasterizerDesc(word | (1ull << 11)).depthBias, 8388607);
    EXPECT_FLOAT_EQ(UnpackRasterizerDesc(word).slopeScaledDepthBias, 0.5f);
    // Two-sided: bit 8 set and culling off; bit 9 culls front faces in the first pass.
    const uint64_t twoSided = (word & ~4ull) | (1ull << 8);
    EXPECT_EQ(UnpackRasterizerDesc(twoSided).depthBias, 0);
    EXPECT_EQ(UnpackRasterizerDesc(twoSided).cullMode, 3u);
    EXPECT_EQ(UnpackRasterizerDesc(twoSided | (1ull << 9)).cullMode, 2u);
}

}  // namespace pipeline_cache_test
