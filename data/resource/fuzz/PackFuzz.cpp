// Fuzz target: mounting a "PACK" archive and reading every member it lists, through the same
// road the program takes (pack resource, storage system, member resources), and loading the
// same bytes as a content pack whose members are served from memory.
//
// The first byte of the input picks the road: bit 0 clear, the rest is the mounted pack
// "0000.pac"; bit 0 set, the rest is its patch pack "0000.diff.pac" over a sound base pack that
// the project's writer builds once. Each input gets a fresh storage system and resource manager
// over a temporary folder, so nothing of one input leaks into the next.
#include "data/path/PathHash.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "tools/content/PackWriter.h"
#include "tools/content/TableWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Members past this many are not read: a long index is walked by the mount all the same.
constexpr uint32_t kMembersRead = 64;

const std::string& Root()
{
    static const std::string root = [] {
        // Every input is written out three times: memory-backed files where the machine has them.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        const std::filesystem::path path = base / ("torvale-fuzz-pack-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "data");
        return path.string();
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(Root(), error);
    }) == 0;
    (void)removedAtExit;
    return root;
}

std::vector<uint8_t> BasePack()
{
    PackWriter base("chara");
    base.AddStored("a.bin", std::vector<uint8_t>(100, 'a'));
    base.AddCompressed("b.bin", std::vector<uint8_t>(3000, 'b'));
    base.AddToChunk("c.bin", std::vector<uint8_t>(500, 'c'));
    return base.Build();
}

// The names of the members an index lists, read through the storage layer's own checks on a
// copy of the header (attaching restores a scrambled region in place).
std::vector<std::string> MemberPaths(const uint8_t* pack, size_t size)
{
    std::vector<std::string> paths;
    if (size < kPackHeaderFixedSize)
        return paths;
    const uint64_t headerSize = PackRead32(pack + kPackOffHeaderSize);
    if (headerSize < kPackHeaderFixedSize || headerSize > size)
        return paths;
    std::vector<uint8_t> header(pack, pack + headerSize);
    StoragePack index;
    if (Failed(index.Attach("index", header.data(), size)))
        return paths;
    const std::string prefix = index.Prefix();
    for (uint32_t i = 0; i < index.EntryCount() && i < kMembersRead; ++i) {
        const std::string name = index.EntryName(index.EntryAt(i));
        paths.push_back(prefix.empty() ? name : prefix + "/" + name);
    }
    index.Detach();
    return paths;
}

void ReadMembers(ResourceManager* manager, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        char normalised[ResourceManager::kMaxPathLength + 1];
        if (path.empty() || !ResourceManager::NormalisePath(path.c_str(), normalised))
            continue;
        if (Resource* member = manager->Load(normalised, HashResourcePath(normalised), true))
            member->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool patch = (data[0] & 1) != 0;
    const uint8_t* pack = data + 1;
    const size_t packSize = size - 1;
    const std::string folder = Root() + "/data/";
    static const std::vector<uint8_t> base = BasePack();
    std::filesystem::remove(folder + "0000.diff.pac");
    if (patch) {
        WriteBytesToFile(folder + "0000.pac", base);
        WriteBytesToFile(folder + "0000.diff.pac", std::vector<uint8_t>(pack, pack + packSize));
    } else {
        WriteBytesToFile(folder + "0000.pac", std::vector<uint8_t>(pack, pack + packSize));
    }
    WriteBytesToFile(folder + "content.pac", std::vector<uint8_t>(pack, pack + packSize));

    if (Failed(StorageSystem::Create(0, true, StorageOptionsUnderFolder(Root()))))
        std::abort();
    ResourceManager* manager = ResourceManager::Create(1);
    if (!manager || Failed(manager->Initialize()))
        std::abort();

    std::vector<std::string> paths = MemberPaths(pack, packSize);
    if (patch) {
        for (const char* member : {"chara/a.bin", "chara/b.bin", "chara/c.bin"})
            paths.push_back(member);
    }
    if (Succeeded(manager->MountPack("0000.pac")))
        ReadMembers(manager, paths);
    if (Resource* content = manager->Load("content.pac", HashResourcePath("content.pac"), true))
        content->Release();

    manager->Shutdown();
    ResourceManager::Destroy();
    StorageSystem::Destroy();
    return 0;
}
