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

#include "gpu/pipeline/PipelineLibraryFile.h"
#include "host/file/File.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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

class PipelineLibraryFileTest : public PipelineCacheTest {
protected:
    PipelineLibraryFileTest()
    {
        char pattern[] = "/tmp/torvale_psol_XXXXXX";
        root = mkdtemp(pattern);
        location.folder = root + "/Vantorg/Title/";
        location.executableName = "torvale";
        location.vendorId = 0x10DE;
        path = PipelineLibraryPath(location);
        cache.Shutdown();
    }
    ~PipelineLibraryFileTest() override { std::filesystem::remove_all(root); }

    bool Start() { return cache.Initialize(0, device, {&CountReport, &reports}, &location); }

    // One draw's pipeline through a shader object of its own (the fixture's keeps its map across runs).
    bool LookUp(uint32_t variant = 0)
    {
        ShaderHandle* own = CreateShaderHandle(kShaderStageVertex, vertexBytes.data(), vertexBytes.size(), layout);
        PipelineStateBlock block = Block();
        block.shaders[0] = own->Implementation();
        block.rasterizerWord |= uint64_t{variant} << 16;  // a depth bias of its own per variant
        const bool found = cache.GetGraphicsPipeline(*own->Implementation()->PipelineMap(), rootSignature, block) != nullptr;
        own->Release();
        return found;
    }

    // A first run that compiled one pipeline and wrote its library at shutdown.
    void FirstRun()
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(LookUp());
        cache.Shutdown();
    }

    std::vector<uint8_t> FileBytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string root;
    std::string path;
    PipelineLibraryLocation location;
};

TEST_F(PipelineLibraryFileTest, TheFileIsNamedAfterTheExecutableAndTheVendorHash)
{
    uint32_t hash = 0x811C9DC5u;
    for (uint32_t b : {0xDEu, 0x10u, 0u, 0u})
        hash = (hash * 16777619u) ^ b;
    char expected[32];
    std::snprintf(expected, sizeof(expected), "torvale_%08x.psol", hash);
    EXPECT_EQ(path, location.folder + expected);
}

TEST_F(PipelineLibraryFileTest, ASecondRunOverTheSameFileCompilesNothing)
{
    FirstRun();
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
    const std::vector<uint8_t> bytes = FileBytes();
    ASSERT_GE(bytes.size(), 32u + 1024u);
    EXPECT_EQ(std::memcmp(bytes.data(), "PSOL", 4), 0);
    uint64_t size = 0;
    std::memcpy(&size, bytes.data() + 16, 8);
    EXPECT_EQ(StoredPipelineLibrarySize(bytes.data(), bytes.size(), false, 0), size);

    ASSERT_TRUE(Start());
    EXPECT_EQ(cache.Library()->StoredCount(), 1u);
    EXPECT_TRUE(LookUp());
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
}

TEST_F(PipelineLibraryFileTest, AFileThatDoesNotHoldAValidLibraryIsDeletedAndStartedAfresh)
{
    struct Case {
        const char* name;
        uint32_t offset;  // field to change; 0xFFFF cuts the file short instead
        uint64_t value;
        bool fixCheck;
    };
    const Case cases[] = {
        {"size below 1024", 16, 512, true},
        {"wrong version", 4, 0x03000001, false},
        {"wrong check value", 8, 12345, false},
        {"short file", 0xFFFF, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstRun();
        std::vector<uint8_t> bytes = FileBytes();
        if (c.offset == 0xFFFF) {
            bytes.resize(bytes.size() - 1);
        } else {
            std::memcpy(bytes.data() + c.offset, &c.value, c.offset == 4 ? 4 : 8);
            if (c.fixCheck) {
                const uint64_t check = PipelineLibraryCheckValue(c.value);
                std::memcpy(bytes.data() + 8, &check, 8);
            }
        }
        WriteFile(bytes);
        ASSERT_TRUE(Start());
        EXPECT_EQ(cache.Library()->StoredCount(), 0u);
        EXPECT_EQ(FileBytes(), std::vector<uint8_t>(32, 0)) << "a fresh file of one empty header";
        cache.Shutdown();
    }
    EXPECT_EQ(reports, 0);
}

TEST_F(PipelineLibraryFileTest, ADeviceWithoutLibrariesEndsStartUpAndLeavesTheFileAlone)
{
    FirstRun();
    const std::vector<uint8_t> before = FileBytes();
    device->Faults().FailCreate(CreateCall::kPipelineLibrary, kUnsupported);
    EXPECT_FALSE(Start());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(reports, 1);
    reports = 0;
}

TEST_F(PipelineLibraryFileTest, AFileHeldOpenElsewhereGivesAnEmptyLibraryThatIsNeverWritten)
{
    FirstRun();
    const std::vector<uint8_t> before = FileBytes();
    host::FileHandle held = host::OpenFile(path.c_str(), host::kAccessRead, host::kShareNone,
                                           host::FileCreation::OpenExisting, 0);
    ASSERT_NE(held, host::kInvalidFile);
    ASSERT_TRUE(Start());
    EXPECT_EQ(cache.Library()->StoredCount(), 0u);
    EXPECT_TRUE(LookUp());
    EXPECT_FALSE(cache.SaveLibrary());
    cache.Shutdown();
    host::CloseFile(held);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(PipelineLibraryFileTest, ASaveInstallsTheNewLibraryOnlyOnceItsFileIsWritten)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LookUp());
    host::gpu::PipelineLibrary* old = cache.Library();
    // The new file cannot be made: the old library stays in use, its file untouched.
    std::filesystem::create_directory(path + ".new");
    const std::vector<uint8_t> before = FileBytes();
    EXPECT_FALSE(cache.SaveLibrary());
    EXPECT_EQ(cache.Library(), old);
    EXPECT_EQ(FileBytes(), before);
    std::filesystem::remove(path + ".new");

    ASSERT_TRUE(cache.SaveLibrary());
    EXPECT_NE(cache.Library(), old);
    EXPECT_EQ(cache.Library()->StoredCount(), 1u);
    const std::vector<uint8_t> saved = FileBytes();
    EXPECT_NE(StoredPipelineLibrarySize(saved.data(), saved.size(), false, 0), 0u);
    EXPECT_TRUE(LookUp());
    EXPECT_EQ(device->PipelineCompileCount(), 1u);
}

TEST_F(PipelineLibraryFileTest, LookupsGoOnWhileTheLibraryIsSaved)
{
    ASSERT_TRUE(Start());
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 16; ++i)
                if (!LookUp(1 + t * 16 + i))
                    failed = true;
        });
    for (int save = 0; save < 8; ++save)
        cache.SaveLibrary();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(cache.Library()->StoredCount(), 64u);
}

}  // namespace pipeline_cache_test
