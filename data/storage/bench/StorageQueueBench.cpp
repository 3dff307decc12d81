// GDeflate pack members read through the storage queues against the plain route in one run:
// the peer reads each member's stored bytes with a positional read and decodes them on the
// calling thread. The queue routes: one waited read per member with the device decoding
// (built-in CPU decompression), the same with the custom decompression service decoding, and
// every member enqueued first, submitted once and polled (the pack resources' batching).
#include "data/storage/DirectStorageManager.h"
#include "data/storage/FileReader.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "host/codec/GDeflate.h"
#include "data/storage/bench/WarmFile.h"
#include "host/file/File.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"
#include "tools/content/PackWriter.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kQueueMemberSize = 1u << 20;
constexpr size_t kQueueMembers = 64;

std::vector<uint8_t> QueueMemberBytes(size_t index)
{
    // Text-like content that compresses about 3:1, different per member.
    std::vector<uint8_t> v(kQueueMemberSize);
    uint32_t s = static_cast<uint32_t>(index) * 2654435761u + 7;
    for (size_t i = 0; i < v.size(); ++i) {
        s = s * 1103515245u + 12345u;
        v[i] = (s >> 28) < 4 ? static_cast<uint8_t>(s >> 16) : static_cast<uint8_t>("the storage queues "[(i / 5) % 19]);
    }
    return v;
}

struct QueueBenchPack {
    std::string folder, path;
    std::vector<uint8_t> header;
    StoragePack pack;
    std::vector<std::string> names;
    bool builtIn = false;

    QueueBenchPack()
    {
        InitializeMemorySystem(0);
        InitializeMemoryManager();
        folder = (std::filesystem::temp_directory_path() / "torvale-queue-bench").string();
        std::filesystem::create_directories(folder + "/data");
        StorageStartOptions options = StorageOptionsUnderFolder(folder);
        options.disableDirectStorage = false;
        StorageSystem::Create(3, true, options);
        StorageSystem::Get()->Start(options);
        PackWriter writer("q");
        for (size_t i = 0; i < kQueueMembers; ++i) writer.AddCompressed("m" + std::to_string(i) + ".bin", QueueMemberBytes(i));
        const std::vector<uint8_t> bytes = writer.Build();
        path = StorageSystem::Get()->GetFolderPath(StorageFolder::ContentRoot) + "queue.pac";
        host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessWrite, 0, host::FileCreation::CreateAlways, 0);
        host::WriteFileAt(f, bytes.data(), bytes.size(), 0, nullptr);
        host::CloseFile(f);
        uint32_t headerSize = 0;
        std::memcpy(&headerSize, bytes.data() + kPackOffHeaderSize, 4);
        header.assign(bytes.begin(), bytes.begin() + headerSize);
        pack.Attach(path.c_str(), header.data());
        StorageSystem::Get()->AddPack("q", &pack);
        const std::string root = StorageSystem::Get()->GetFolderPath(StorageFolder::ContentRoot) + "q/m";
        for (size_t i = 0; i < kQueueMembers; ++i) names.push_back(root + std::to_string(i) + ".bin");
    }

    // A manager whose device decodes GDeflate itself, or one that hands it to the service.
    void UseBuiltInDecompression(bool on)
    {
        if (GetDirectStorageManager() && builtIn == on) return;
        DestroyDirectStorageManager();
        StorageStartOptions options;
        options.enableBuiltinCpuDecompression = on;
        DirectStorageSetup setup;
        setup.device = StorageSystem::Get()->StorageDevice();
        CreateDirectStorageManager(options, setup);
        builtIn = on;
    }
};

QueueBenchPack& QueuePack()
{
    static QueueBenchPack pack;
    return pack;
}

void BM_PlainReadAndDecode(benchmark::State& state)
{
    QueueBenchPack& p = QueuePack();
    WarmFile(p.path);
    std::vector<uint8_t> stored(host::GDeflateCompressBound(kQueueMemberSize)), out(kQueueMemberSize);
    host::FileHandle f = host::OpenFile(p.path.c_str(), host::kAccessRead, host::kShareRead, host::FileCreation::OpenExisting, 0);
    for (auto _ : state) {
        for (uint32_t i = 0; i < p.pack.EntryCount(); ++i) {
            const PackEntry* e = p.pack.EntryAt(i);
            size_t got = 0, written = 0;
            host::ReadFileAt(f, stored.data(), e->storedSize, e->dataOffset, &got);
            host::GDeflateDecompress(out.data(), out.size(), stored.data(), got, &written);
            benchmark::DoNotOptimize(out.data());
        }
    }
    host::CloseFile(f);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kQueueMembers * kQueueMemberSize);
}

void ReadWaited(benchmark::State& state, bool builtIn)
{
    QueueBenchPack& p = QueuePack();
    p.UseBuiltInDecompression(builtIn);
    WarmFile(p.path);
    std::vector<uint8_t> out(kQueueMemberSize);
    for (auto _ : state) {
        for (const std::string& name : p.names) {
            FileReader reader;
            reader.Open(name.c_str(), StorageOpenMode::Read);
            reader.File().Read(out.data(), kQueueMemberSize, 0, true);
            benchmark::DoNotOptimize(out.data());
            reader.Close();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kQueueMembers * kQueueMemberSize);
}

void BM_QueueWaitedDeviceDecodes(benchmark::State& state) { ReadWaited(state, true); }
void BM_QueueWaitedServiceDecodes(benchmark::State& state) { ReadWaited(state, false); }

void BM_QueueBatchedServiceDecodes(benchmark::State& state)
{
    QueueBenchPack& p = QueuePack();
    p.UseBuiltInDecompression(false);
    WarmFile(p.path);
    std::vector<FileReader> readers(kQueueMembers);
    std::vector<std::vector<uint8_t>> out(kQueueMembers, std::vector<uint8_t>(kQueueMemberSize));
    for (size_t i = 0; i < kQueueMembers; ++i) readers[i].Open(p.names[i].c_str(), StorageOpenMode::Read);
    DirectStorageManager* manager = GetDirectStorageManager();
    for (auto _ : state) {
        for (size_t i = 0; i < kQueueMembers; ++i) readers[i].File().EnqueueRead(out[i].data(), kQueueMemberSize, 0);
        manager->SubmitAllAsync();
        for (size_t i = 0; i < kQueueMembers; ++i) {
            Result result = 0;
            while (!readers[i].File().Poll(&result)) std::this_thread::yield();
        }
        benchmark::DoNotOptimize(out.data());
    }
    for (FileReader& reader : readers) reader.Close();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kQueueMembers * kQueueMemberSize);
}

BENCHMARK(BM_PlainReadAndDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QueueWaitedDeviceDecodes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QueueWaitedServiceDecodes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QueueBatchedServiceDecodes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
