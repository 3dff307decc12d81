// Reading a set of pack members from the page cache: stored members against bare positional
// reads of the same bytes, and "ZLIB" container members against bare zlib inflate of the same
// streams, in one run. Also GDeflate-compressed members, and an in-memory pair: bare zlib
// inflate against GDeflate tiles decoded on several threads.
#include "data/storage/FileReader.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/ZlibCompression.h"
#include "data/path/PathHash.h"
#include "host/codec/GDeflate.h"
#include "data/storage/bench/WarmFile.h"
#include "host/file/File.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t kMemberSize = 1u << 20;
constexpr size_t kTotalBytes = 256u << 20;  // the set read per iteration
constexpr size_t kMembers = kTotalBytes / kMemberSize;

std::vector<uint8_t> MemberBytes(size_t index)
{
    // Text-like content that compresses about 3:1, different per member.
    std::vector<uint8_t> v(kMemberSize);
    uint32_t s = static_cast<uint32_t>(index) * 2654435761u + 7;
    for (size_t i = 0; i < v.size(); ++i) {
        s = s * 1103515245u + 12345u;
        v[i] = (s >> 28) < 4 ? static_cast<uint8_t>(s >> 16) : static_cast<uint8_t>("the storage layer "[(i / 5) % 18]);
    }
    return v;
}

// One pack file per kind: stored members, members that are ZLIB containers (stored as they
// are), and GDeflate streams. Built once per process in the temporary folder.
struct BenchPacks {
    std::string folder;
    std::string stored, container, gdeflate;
    std::vector<uint8_t> storedHeader, containerHeader, gdeflateHeader;
    StoragePack storedPack, containerPack, gdeflatePack;
    // Where each member's bytes lie in its pack file, for the bare reads.
    std::vector<std::pair<uint64_t, uint32_t>> storedSpans, containerSpans;

    BenchPacks()
    {
        folder = (std::filesystem::temp_directory_path() / "torvale-storage-bench").string();
        std::filesystem::create_directories(folder + "/data");
        StorageSystem::Create(3, true, StorageOptionsUnderFolder(folder));
        stored = Build("stored.pac", "s", 0, &storedHeader, &storedSpans);
        container = Build("container.pac", "z", 1, &containerHeader, &containerSpans);
        gdeflate = Build("gdeflate.pac", "g", 2, &gdeflateHeader, nullptr);
        Mount(storedPack, stored, storedHeader, "s");
        Mount(containerPack, container, containerHeader, "z");
        Mount(gdeflatePack, gdeflate, gdeflateHeader, "g");
    }

    void Mount(StoragePack& pack, const std::string& path, std::vector<uint8_t>& header, const char* prefix)
    {
        pack.Attach(path.c_str(), header.data());
        StorageSystem::Get()->AddPack(prefix, &pack);
    }

    // kind 0 stored, 1 ZLIB container stored as it is, 2 GDeflate stream.
    std::string Build(const char* file, const char* prefix, int kind, std::vector<uint8_t>* header,
                      std::vector<std::pair<uint64_t, uint32_t>>* spans)
    {
        std::vector<std::vector<uint8_t>> data(kMembers);
        std::vector<std::string> names(kMembers);
        uint64_t namesSize = 0;
        for (size_t i = 0; i < kMembers; ++i) {
            names[i] = "m" + std::to_string(i) + ".bin";
            namesSize += names[i].size() + 1;
            auto bytes = MemberBytes(i);
            if (kind == 1) {
                BuildZlibContainer(&data[i], bytes.data(), bytes.size(), true, kZlibWindowBitsGameData, 6);
            } else if (kind == 2) {
                data[i].resize(host::GDeflateCompressBound(bytes.size()));
                size_t n = data[i].size();
                host::GDeflateCompress(data[i].data(), &n, bytes.data(), bytes.size(), 6);
                data[i].resize(n);
            } else {
                data[i] = std::move(bytes);
            }
        }
        const uint64_t namesAt = kPackHeaderFixedSize + kPackEntrySize * kMembers;
        const uint64_t headerSize = (namesAt + namesSize + 4095) & ~uint64_t(4095);
        std::vector<uint8_t> h(headerSize, 0);
        PackWrite32(h.data(), kPackMagic);
        PackWrite32(h.data() + kPackOffHeaderSize, static_cast<uint32_t>(headerSize));
        PackWrite32(h.data() + kPackOffEntryCount, kMembers);
        std::memcpy(h.data() + kPackOffPrefix, prefix, std::strlen(prefix));
        uint64_t nameAt = namesAt, dataAt = headerSize;
        for (size_t i = 0; i < kMembers; ++i) {
            auto* e = reinterpret_cast<PackEntry*>(h.data() + kPackHeaderFixedSize) + i;
            e->compression = kind == 2 ? kPackCompressionGDeflate : kPackCompressionNone;
            e->storageKind = kPackStorageStream;
            e->fileSize = kind == 2 ? kMemberSize : data[i].size();
            e->storedSize = static_cast<uint32_t>(data[i].size());
            e->dataOffset = dataAt;
            e->nameOffset = nameAt;
            e->nameHash = HashName(names[i].c_str(), names[i].size());
            std::memcpy(h.data() + nameAt, names[i].c_str(), names[i].size() + 1);
            if (spans) spans->emplace_back(dataAt, static_cast<uint32_t>(data[i].size()));
            nameAt += names[i].size() + 1;
            dataAt += (data[i].size() + 4095) & ~uint64_t(4095);
        }
        const std::string path = folder + "/data/" + file;
        host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessWrite, 0, host::FileCreation::CreateAlways, 0);
        host::WriteFileAt(f, h.data(), h.size(), 0, nullptr);
        for (size_t i = 0; i < kMembers; ++i) {
            const auto* e = reinterpret_cast<const PackEntry*>(h.data() + kPackHeaderFixedSize) + i;
            host::WriteFileAt(f, data[i].data(), data[i].size(), e->dataOffset, nullptr);
        }
        host::CloseFile(f);
        *header = h;
        return path;
    }
};

BenchPacks& Packs()
{
    static BenchPacks packs;
    return packs;
}

void BM_BarePread(benchmark::State& state)
{
    BenchPacks& p = Packs();
    WarmFile(p.stored);
    std::vector<uint8_t> out(kMemberSize);
    host::FileHandle f = host::OpenFile(p.stored.c_str(), host::kAccessRead, host::kShareRead, host::FileCreation::OpenExisting, 0);
    for (auto _ : state) {
        for (const auto& [offset, size] : p.storedSpans) {
            size_t got = 0;
            host::ReadFileAt(f, out.data(), size, offset, &got);
            benchmark::DoNotOptimize(out.data());
        }
    }
    host::CloseFile(f);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes);
}

// Reads every member of one pack through file readers, as the loaders do.
void ReadPackMembers(benchmark::State& state, const std::string& packPath, const char* prefix)
{
    WarmFile(packPath);
    StorageSystem* storage = StorageSystem::Get();
    const std::string root = storage->GetFolderPath(StorageFolder::ContentRoot) + prefix + "/m";
    std::vector<uint8_t> out(kMemberSize);
    for (auto _ : state) {
        for (size_t i = 0; i < kMembers; ++i) {
            FileReader reader;
            reader.Open((root + std::to_string(i) + ".bin").c_str(), StorageOpenMode::Read);
            reader.ReadInto(out.data(), kMemberSize, 0);
            benchmark::DoNotOptimize(out.data());
            reader.Close();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes);
}

void BM_PackStored(benchmark::State& state) { ReadPackMembers(state, Packs().stored, "s"); }

void BM_BareZlibInflate(benchmark::State& state)
{
    BenchPacks& p = Packs();
    WarmFile(p.container);
    host::FileHandle f = host::OpenFile(p.container.c_str(), host::kAccessRead, host::kShareRead, host::FileCreation::OpenExisting, 0);
    std::vector<uint8_t> in(2 * kMemberSize), out(kMemberSize);
    for (auto _ : state) {
        for (const auto& [offset, size] : p.containerSpans) {
            size_t got = 0;
            host::ReadFileAt(f, in.data(), size, offset, &got);
            // The same chunk streams, inflated with zlib directly.
            uint32_t header = 0, count = 0;
            std::memcpy(&header, in.data() + 4, 4);
            std::memcpy(&count, in.data() + 16, 4);
            uint64_t at = header, placed = 0;
            z_stream z{};
            inflateInit2(&z, kZlibWindowBitsGameData);
            for (uint32_t c = 0; c < count; ++c) {
                uint32_t stored = 0;
                std::memcpy(&stored, in.data() + 20 + 4 * c, 4);
                inflateReset(&z);
                z.next_in = in.data() + at;
                z.avail_in = stored;
                z.next_out = out.data() + placed;
                z.avail_out = static_cast<uInt>(kMemberSize - placed);
                inflate(&z, Z_FINISH);
                placed = kMemberSize - z.avail_out;
                at += stored;
            }
            inflateEnd(&z);
            benchmark::DoNotOptimize(out.data());
        }
    }
    host::CloseFile(f);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes);
}

void BM_PackZlibContainer(benchmark::State& state)
{
    BenchPacks& p = Packs();
    WarmFile(p.container);
    StorageSystem* storage = StorageSystem::Get();
    const std::string root = storage->GetFolderPath(StorageFolder::ContentRoot) + "z/m";
    std::vector<uint8_t> in(2 * kMemberSize), out(kMemberSize);
    for (auto _ : state) {
        for (size_t i = 0; i < kMembers; ++i) {
            FileReader reader;
            const std::string name = root + std::to_string(i) + ".bin";
            reader.Open(name.c_str(), StorageOpenMode::Read);
            const uint64_t size = reader.GetSize(name.c_str());
            reader.ReadInto(in.data(), size, 0);
            uint64_t outSize = out.size();
            DecompressContainer(out.data(), &outSize, in.data(), size, kZlibWindowBitsGameData, nullptr, 0);
            benchmark::DoNotOptimize(out.data());
            reader.Close();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes);
}

void BM_PackGDeflate(benchmark::State& state) { ReadPackMembers(state, Packs().gdeflate, "g"); }

// In memory, without reads: the same members as one zlib stream each, inflated by zlib, against
// GDeflate streams decoded on 1..8 threads that claim tiles one at a time (as the custom
// decompression service shares a member).
constexpr size_t kMemoryMembers = 32;

struct MemoryStreams {
    std::vector<std::vector<uint8_t>> zlib, gdeflate;
    MemoryStreams()
    {
        for (size_t i = 0; i < kMemoryMembers; ++i) {
            const auto bytes = MemberBytes(i);
            uLongf n = compressBound(bytes.size());
            zlib.emplace_back(n);
            compress2(zlib.back().data(), &n, bytes.data(), bytes.size(), 6);
            zlib.back().resize(n);
            size_t g = host::GDeflateCompressBound(bytes.size());
            gdeflate.emplace_back(g);
            host::GDeflateCompress(gdeflate.back().data(), &g, bytes.data(), bytes.size(), 6);
            gdeflate.back().resize(g);
        }
    }
};

MemoryStreams& Streams()
{
    static MemoryStreams streams;
    return streams;
}

void BM_MemoryZlibInflate(benchmark::State& state)
{
    MemoryStreams& m = Streams();
    std::vector<uint8_t> out(kMemberSize);
    for (auto _ : state) {
        for (const auto& stream : m.zlib) {
            z_stream z{};
            inflateInit(&z);
            z.next_in = const_cast<uint8_t*>(stream.data());
            z.avail_in = static_cast<uInt>(stream.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemoryMembers * kMemberSize);
}

void BM_MemoryGDeflateTiles(benchmark::State& state)
{
    MemoryStreams& m = Streams();
    const auto threads = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> out(kMemberSize);
    for (auto _ : state) {
        for (const auto& stream : m.gdeflate) {
            uint32_t tiles = 0;
            host::GDeflateTileCount(stream.data(), stream.size(), &tiles);
            std::atomic<uint32_t> next{0};
            auto claim = [&] {
                for (uint32_t t; (t = next.fetch_add(1)) < tiles;)
                    host::GDeflateDecompressTiles(out.data(), out.size(), stream.data(), stream.size(), t, 1);
            };
            std::vector<std::thread> helpers;
            for (uint32_t i = 1; i < threads; ++i) helpers.emplace_back(claim);
            claim();
            for (auto& helper : helpers) helper.join();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMemoryMembers * kMemberSize);
}

BENCHMARK(BM_MemoryZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_MemoryGDeflateTiles)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_BarePread)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackStored)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackZlibContainer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackGDeflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
