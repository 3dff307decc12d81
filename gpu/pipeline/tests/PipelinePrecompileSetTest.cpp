#include "gpu/pipeline/PipelinePrecompileSet.h"

#include "gpu/names/Fnv1Hash.h"
#include "gpu/pipeline/PackedStateWords.h"
#include "gpu/pipeline/PipelineCache.h"
#include "gpu/pipeline/PipelineLibraryFile.h"
#include "host/gpu/Device.h"
#include "host/gpu/PipelineLibrary.h"
#include "host/gpu/RootSignature.h"
#include "host/gpu/ShaderBlobWriter.h"
#include "host/gpu/ShaderKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace precompile_set_test {

using namespace host::gpu;

std::vector<uint8_t> KernelBlob(ShaderStage stage, const char* kernel)
{
    ShaderBlobContent content;
    content.stage = stage;
    content.kernel = kernel;
    if (stage == ShaderStage::kPixel)
        content.outputCount = 1;
    return WriteShaderBlob(content);
}

class PipelinePrecompileSetTest : public ::testing::Test {
protected:
    PipelinePrecompileSetTest()
    {
        RegisterShaderKernel("precompile.vertex", 1u << 0);
        RegisterShaderKernel("precompile.pixel", 1u << 1);
        RegisterShaderKernel("precompile.compute", 1u << 5);
        EXPECT_TRUE(cache.Initialize(0, device, {}));
        path = (std::filesystem::temp_directory_path() /
                ("torvale_precompile_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pspc"))
                   .string();

        PrecompileSource source;
        std::vector<uint8_t> empty;
        RootSignatureDesc withInputLayout;
        withInputLayout.flags = 1;  // input-assembler input layouts allowed
        SerializeRootSignature(withInputLayout, &empty);
        source.rootSignatures = {empty};
        vertex = KernelBlob(ShaderStage::kVertex, "precompile.vertex");
        PrecompileSourceGraphics record;
        record.blendWords = {0x78020010};
        record.renderTargetFormats = {0xA1450};
        record.depthStencilWord = kDefaultDepthStencilWord;
        record.rasterizerWord = 0x27;
        record.shaders[0] = vertex;
        record.shaders[1] = KernelBlob(ShaderStage::kPixel, "precompile.pixel");
        record.key = 0xA0;
        source.graphics.push_back(record);
        record.key = 0xA1;
        record.hasInputLayout = true;
        record.inputElements = {0x00230000};  // slot 0, offset 0, three floats, semantic 0
        source.graphics.push_back(record);
        compute = KernelBlob(ShaderStage::kCompute, "precompile.compute");
        source.compute = {{0xC0, 0, compute}};
        Write(BuildPrecompileFile(source));
    }
    ~PipelinePrecompileSetTest() override
    {
        set.StopPreloadWorkers();
        set.Release();
        cache.Shutdown();
        EXPECT_EQ(device->GetValidator().ErrorCount(), 0u);
        device->Release();
        std::filesystem::remove(path);
    }
    void Write(const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file = bytes;
    }
    // A first run: every pipeline compiled into the library.
    void Compile()
    {
        set.Open(&cache, device, path, 4);
        ASSERT_EQ(set.ReadHeader(), kResultOk);
        ASSERT_EQ(set.Load(true), kResultOk);
        uint32_t done = 0, total = 0;
        ASSERT_TRUE(set.GetProgress(&done, &total));
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(total, 3u);
        set.StartCompileWorkers();
        set.StopCompileWorkers();
        EXPECT_FALSE(set.GetProgress(&done, &total));
    }

    Device* device = Device::Create();
    PipelineCache& cache = PipelineCache::Instance();
    PipelinePrecompileSet set;
    std::string path;
    std::vector<uint8_t> file;
    std::vector<uint8_t> vertex;
    std::vector<uint8_t> compute;
};

TEST_F(PipelinePrecompileSetTest, FirstRunCompilesEveryRecordIntoTheLibrary)
{
    Compile();
    EXPECT_EQ(device->PipelineCompileCount(), 3u);
    EXPECT_EQ(cache.Library()->StoredCount(), 3u);
}

TEST_F(PipelinePrecompileSetTest, ProgressCountsCompiledPipelinesWhileWorkersRun)
{
    set.Open(&cache, device, path, 2);
    ASSERT_EQ(set.Load(true), kResultOk);
    set.StartCompileWorkers();
    uint32_t done = 0, total = 0;
    // Until the workers are stopped the progress stays readable and reaches the total.
    for (int spin = 0; spin < 100000 && set.GetProgress(&done, &total) && done < total; ++spin)
        std::this_thread::yield();
    ASSERT_TRUE(set.GetProgress(&done, &total));
    EXPECT_EQ(done, total);
    set.StopCompileWorkers();
}

TEST_F(PipelinePrecompileSetTest, LaterRunsPreloadByShaderAndReleaseAgain)
{
    Compile();
    const uint32_t compiles = device->PipelineCompileCount();
    PipelinePrecompileSet later;
    later.Open(&cache, device, path, 1);
    ASSERT_EQ(later.Load(false), kResultOk);
    const uint32_t vertexId = Fnv1Hash32(vertex.data(), vertex.size());
    later.QueueGraphicsPreload(vertexId);
    EXPECT_EQ(later.QueueLength(vertexId & 31), 2u);
    later.QueueComputePreload(Fnv1Hash32(compute.data(), compute.size()));
    later.RunPreloadPass(32, PipelinePrecompileSet::kNoLimit);
    EXPECT_EQ(cache.References(0xA0, false), 1u);
    EXPECT_EQ(cache.References(0xA1, false), 1u);
    EXPECT_EQ(cache.References(0xC0, true), 1u);
    EXPECT_EQ(device->PipelineCompileCount(), compiles);

    // A release queued before a second load: the grown queue is sorted, loads first.
    later.QueueGraphicsRelease(vertexId);
    later.QueueGraphicsPreload(vertexId);
    later.RunPreloadPass(32, PipelinePrecompileSet::kNoLimit);
    EXPECT_EQ(cache.References(0xA0, false), 1u);
    later.QueueGraphicsRelease(vertexId);
    later.QueueComputeRelease(Fnv1Hash32(compute.data(), compute.size()));
    later.RunPreloadPass(32, PipelinePrecompileSet::kNoLimit);
    EXPECT_EQ(cache.References(0xA0, false), 0u);
    EXPECT_EQ(cache.References(0xC0, true), 0u);
}

TEST_F(PipelinePrecompileSetTest, UnlistedShadersQueueNothing)
{
    set.Open(&cache, device, path, 1);
    ASSERT_EQ(set.Load(false), kResultOk);
    set.QueueGraphicsPreload(0x12345678);
    set.QueueComputePreload(0x12345678);
    for (uint32_t queue = 0; queue < PipelinePrecompileSet::kQueueCount; ++queue)
        EXPECT_EQ(set.QueueLength(queue), 0u);
}

TEST_F(PipelinePrecompileSetTest, PreloadWorkersHandleRequestsUntilStopped)
{
    Compile();
    PipelinePrecompileSet later;
    later.Open(&cache, device, path, 3);
    ASSERT_EQ(later.Load(false), kResultOk);
    later.StartPreloadWorkers();
    later.QueueGraphicsPreload(Fnv1Hash32(vertex.data(), vertex.size()));
    later.StopPreloadWorkers();
    EXPECT_EQ(cache.References(0xA0, false), 1u);
    EXPECT_EQ(cache.References(0xA1, false), 1u);
    later.QueueGraphicsRelease(Fnv1Hash32(vertex.data(), vertex.size()));
    later.RunPreloadPass(32, PipelinePrecompileSet::kNoLimit);
    EXPECT_EQ(cache.References(0xA0, false), 0u);
}

TEST_F(PipelinePrecompileSetTest, WorkerCountsFollowTheLogicalProcessors)
{
    struct Case {
        uint32_t processors, compile, preload;
    };
    for (const Case& c : {Case{16, 16, 8}, Case{1, 1, 1}, Case{0, 1, 1}, Case{100, 64, 8}}) {
        PipelinePrecompileSet counted;
        counted.Open(&cache, device, path, c.processors);
        EXPECT_EQ(counted.CompileWorkerCount(), c.compile) << c.processors;
        EXPECT_EQ(counted.PreloadWorkerCount(), c.preload) << c.processors;
    }
}

TEST_F(PipelinePrecompileSetTest, ABadHeaderGivesNoSet)
{
    struct Case {
        size_t at;
        uint8_t value;
    };
    for (const Case& c : {Case{0, 'X'}, Case{4, 0x0b}, Case{8, 0x01}}) {
        std::vector<uint8_t> bad = file;
        bad[c.at] = c.value;
        Write(bad);
        PipelinePrecompileSet refused;
        refused.Open(&cache, device, path, 1);
        EXPECT_EQ(refused.ReadHeader(), kResultPrecompileFileInvalid) << c.at;
        EXPECT_EQ(refused.Load(true), kResultPrecompileFileInvalid) << c.at;
        uint32_t done = 0, total = 0;
        EXPECT_FALSE(refused.GetProgress(&done, &total));
    }
    std::filesystem::remove(path);
    PipelinePrecompileSet missing;
    missing.Open(&cache, device, path, 1);
    EXPECT_EQ(missing.ReadHeader(), kResultPrecompileFileInvalid);
}

}  // namespace precompile_set_test
