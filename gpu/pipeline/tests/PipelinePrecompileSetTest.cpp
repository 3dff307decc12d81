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

// The pipeline cache's own precompile set: made beside the executable at start-up, compiling into
// a new library until SaveLibrary, preloading over a stored one, and writing its check value into
// the library file, which mode 1 demands on the next start-up.
class PrecompileWiringTest : public PipelinePrecompileSetTest {
protected:
    PrecompileWiringTest()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("torvale_wiring_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        location.folder = folder.string() + "/";
        location.executableName = "torva";
        location.vendorId = 0x10DE;
        location.executableFolder = location.folder;
        std::filesystem::copy_file(path, folder / "torva.pspc");
    }
    ~PrecompileWiringTest() override { std::filesystem::remove_all(folder); }
    uint64_t LibraryPrecompileField() const
    {
        std::ifstream in(PipelineLibraryPath(location), std::ios::binary);
        uint8_t header[32] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        uint64_t value = 0;
        std::memcpy(&value, header + 24, 8);
        return value;
    }
    // One start-up: answers whether the set had to compile; compiles and saves when it did.
    bool StartUp(uint8_t mode, uint64_t* checkValue = nullptr)
    {
        PipelineCache run;
        EXPECT_TRUE(run.Initialize(mode, device, {}, &location));
        PipelinePrecompileSet* precompiled = run.PrecompileSet();
        EXPECT_NE(precompiled, nullptr);
        if (precompiled == nullptr)
            return false;
        if (checkValue != nullptr)
            *checkValue = precompiled->CheckValue();
        const bool compiling = precompiled->CompileNeeded();
        if (compiling) {
            uint32_t done = 0, total = 0;
            EXPECT_TRUE(precompiled->GetProgress(&done, &total));
            EXPECT_EQ(total, 3u);
            precompiled->StartCompileWorkers();
            EXPECT_TRUE(run.SaveLibrary());
            EXPECT_FALSE(precompiled->CompileNeeded());
        }
        run.Shutdown();
        return compiling;
    }

    std::filesystem::path folder;
    PipelineLibraryLocation location;
};

TEST_F(PrecompileWiringTest, TheFirstStartUpCompilesAndLaterOnesPreload)
{
    uint64_t checkValue = 0;
    EXPECT_TRUE(StartUp(1, &checkValue));
    EXPECT_EQ(device->PipelineCompileCount(), 3u);
    EXPECT_NE(checkValue, 0u);
    EXPECT_EQ(LibraryPrecompileField(), checkValue);
    EXPECT_FALSE(StartUp(1));
    EXPECT_FALSE(StartUp(2));
    EXPECT_EQ(device->PipelineCompileCount(), 3u) << "nothing is compiled again";
    // Mode 3 starts empty whatever the file holds.
    EXPECT_TRUE(StartUp(3));
    EXPECT_EQ(device->PipelineCompileCount(), 6u);
}

TEST_F(PrecompileWiringTest, ALibraryBuiltAgainstAnotherPrecompileFileCountsOnlyInMode2)
{
    ASSERT_TRUE(StartUp(2));
    // The library names another precompile file (its next write names this one again).
    const auto nameAnotherFile = [this] {
        std::fstream io(PipelineLibraryPath(location), std::ios::binary | std::ios::in | std::ios::out);
        const uint64_t other = 12345;
        io.seekp(24);
        io.write(reinterpret_cast<const char*>(&other), 8);
    };
    nameAnotherFile();
    EXPECT_FALSE(StartUp(2));
    nameAnotherFile();
    EXPECT_TRUE(StartUp(1));
}

TEST_F(PrecompileWiringTest, WithoutAPrecompileFileTheRunGoesOnWithoutASet)
{
    std::filesystem::remove(folder / "torva.pspc");
    PipelineCache run;
    ASSERT_TRUE(run.Initialize(1, device, {}, &location));
    EXPECT_EQ(run.PrecompileSet(), nullptr);
    EXPECT_NE(run.Library(), nullptr);
    run.Shutdown();
    // A wrong header: still a library, no set.
    std::vector<uint8_t> bad = file;
    bad[0] = 'X';
    std::ofstream(folder / "torva.pspc", std::ios::binary)
        .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    PipelineCache again;
    ASSERT_TRUE(again.Initialize(1, device, {}, &location));
    EXPECT_EQ(again.PrecompileSet(), nullptr);
    again.Shutdown();
}

}  // namespace precompile_set_test
