// 100,000 small members of a mounted pack loaded asynchronously through the resource manager,
// side by side with reading the same bytes by positional reads in one loop.
#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StorageSystem.h"
#include "host/file/File.h"
#include "tools/content/PackWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kMembers = 100000;
constexpr uint32_t kMemberSize = 256;

struct PackFixture
{
    std::filesystem::path root;
    std::vector<std::string> paths;
    std::vector<uint32_t> hashes;
    std::string packFile;

    PackFixture()
    {
        root = std::filesystem::temp_directory_path() / "torvale-pack-bench";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        PackWriter writer("bench");
        for (uint32_t i = 0; i < kMembers; ++i) {
            const std::string name = "m" + std::to_string(i) + ".bin";
            writer.AddStored(name, std::vector<uint8_t>(kMemberSize, static_cast<uint8_t>(i)));
            paths.push_back("bench/" + name);
            hashes.push_back(HashResourcePath(paths.back().c_str()));
        }
        packFile = (root / "data" / "0000.pac").string();
        writer.WriteFile(packFile);
        const StorageStartOptions options = StorageOptionsUnderFolder(root.string());
        StorageSystem::Create(0, true, options);
        ResourceManager::Create()->Initialize();
        ResourceManager::Get()->MountPack("0000.pac");
    }
    ~PackFixture()
    {
        ResourceManager::Get()->Shutdown();
        ResourceManager::Destroy();
        StorageSystem::Destroy();
        std::filesystem::remove_all(root);
    }
};

PackFixture& Fixture()
{
    static PackFixture fixture;
    return fixture;
}

void BM_AsyncLoadFromPack(benchmark::State& state)
{
    PackFixture& f = Fixture();
    ResourceManager* manager = ResourceManager::Get();
    std::vector<Resource*> loaded(kMembers);
    uint64_t failed = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kMembers; ++i)
            loaded[i] = manager->Load(f.paths[i].c_str(), f.hashes[i], false);
        while (!manager->IsIdle()) {
            manager->Tick();
            std::this_thread::yield();
        }
        for (Resource* r : loaded) {
            failed += r->GetResultState() != Resource::kResultLoaded;
            r->Release();
        }
    }
    state.counters["failed"] = static_cast<double>(failed);
    state.SetItemsProcessed(state.iterations() * kMembers);
    state.SetBytesProcessed(state.iterations() * uint64_t{kMembers} * kMemberSize);
}

void BM_PreadLoop(benchmark::State& state)
{
    PackFixture& f = Fixture();
    // The members' places, from the pack's own index.
    host::FileHandle file = host::OpenFile(f.packFile.c_str(), host::kAccessRead, host::kShareRead,
                                           host::FileCreation::OpenExisting, 0);
    std::vector<uint8_t> header(kPackHeaderFixedSize + kPackEntrySize * kMembers);
    size_t got = 0;
    host::ReadFileAt(file, header.data(), header.size(), 0, &got);
    std::vector<uint64_t> offsets(kMembers);
    for (uint32_t i = 0; i < kMembers; ++i)
        offsets[i] = PackRead64(header.data() + kPackHeaderFixedSize + kPackEntrySize * i + kEntryOffDataOffset);
    std::vector<uint8_t> buffer(kMemberSize);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kMembers; ++i) {
            host::ReadFileAt(file, buffer.data(), kMemberSize, offsets[i], &got);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    host::CloseFile(file);
    state.SetItemsProcessed(state.iterations() * kMembers);
    state.SetBytesProcessed(state.iterations() * uint64_t{kMembers} * kMemberSize);
}

} // namespace

BENCHMARK(BM_AsyncLoadFromPack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
