#include "data/path/PathHash.h"
#include "data/resource/ContentPack.h"
#include "data/resource/PackResource.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "host/file/tests/UnreadableFile.h"
#include "host/memory/VirtualMemory.h"
#include "platform/core/ResultLog.h"
#include "tools/content/PackWriter.h"
#include "tools/content/TableWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return bytes;
}

// A content folder in a temporary directory with the storage system and the resource manager
// started over it, as the platform start-up does.
class PackMountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder keeps upper-case letters on purpose: absolute folders must keep their case
        // all along the mount road.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = std::filesystem::temp_directory_path() / ("TORVALE-Packs-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        const StorageStartOptions options = StorageOptionsUnderFolder(root.string());
        ASSERT_EQ(StorageSystem::Create(0, true, options), 0);
        manager = ResourceManager::Create(2);
        ASSERT_EQ(manager->Initialize(), 0);
    }
    void TearDown() override
    {
        manager->Shutdown();
        ResourceManager::Destroy();
        StorageSystem::Destroy();
        std::filesystem::remove_all(root);
    }

    std::string DataPath(const std::string& name) const { return (root / "data" / name).string(); }

    Resource* LoadAsync(const char* path) { return manager->Load(path, HashResourcePath(path), false); }
    bool WaitFinished(Resource* r)
    {
        for (int i = 0; i < 20000 && r->GetLoadState() != Resource::kLoadFinished; ++i) {
            manager->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return r->GetLoadState() == Resource::kLoadFinished;
    }
    std::string Bytes(Resource* r) const
    {
        return r->GetData() ? std::string(reinterpret_cast<const char*>(r->GetData()), r->GetDataSize()) : std::string();
    }

    std::filesystem::path root;
    ResourceManager* manager = nullptr;
};

} // namespace

TEST_F(PackMountTest, PatchPackWinsAndCompressedMembersRoundTrip)
{
    const std::vector<uint8_t> big = Pattern(0x25000, 3);
    PackWriter base("chara");
    base.AddStored("a.bin", Text("base-a"));
    base.AddStored("b.bin", Text("base-b"));
    base.AddCompressed("c.bin", Pattern(5000, 1));
    base.AddBlocks("d.bin", big, 0, false);
    base.AddBlocks("e.bin", big, 1, true);
    base.AddToChunk("f.bin", Pattern(3000, 4));
    base.AddToChunk("g.bin", Pattern(7000, 5));
    base.AddListedOnly("h.bin");
    ASSERT_TRUE(base.WriteFile(DataPath("0000.pac")));
    PackWriter patch("chara");
    patch.SetScrambled(true);
    patch.AddStored("a.bin", Text("patch-a"));
    ASSERT_TRUE(patch.WriteFile(DataPath("0000.diff.pac")));

    ASSERT_EQ(manager->MountPack("0000.pac"), 0);
    EXPECT_EQ(manager->MountedPackCount(), 2u);
    EXPECT_EQ(manager->MountPack("0000.pac"), 0);  // mounted already: nothing more
    EXPECT_EQ(manager->MountedPackCount(), 2u);

    struct Case
    {
        const char* path;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"chara/a.bin", Text("patch-a")}, {"chara/b.bin", Text("base-b")}, {"chara/c.bin", Pattern(5000, 1)},
        {"chara/d.bin", big},             {"chara/e.bin", big},            {"chara/f.bin", Pattern(3000, 4)},
        {"chara/g.bin", Pattern(7000, 5)},
    };
    std::vector<Resource*> loaded;
    for (const Case& c : cases)
        loaded.push_back(LoadAsync(c.path));
    for (size_t i = 0; i < loaded.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_NE(loaded[i], nullptr);
        ASSERT_TRUE(WaitFinished(loaded[i]));
        EXPECT_EQ(loaded[i]->GetResultState(), Resource::kResultLoaded) << std::hex << loaded[i]->GetLastError();
        EXPECT_TRUE(Bytes(loaded[i]) == std::string(cases[i].expected.begin(), cases[i].expected.end()));
        loaded[i]->Release();
    }
    // A listed-only member is not stored here; it is not found.
    Resource* listed = LoadAsync("chara/h.bin");
    ASSERT_TRUE(WaitFinished(listed));
    EXPECT_EQ(listed->GetResultState(), Resource::kResultFailed);
    listed->Release();
}

TEST_F(PackMountTest, MissingFileFailsWithTheNotFoundCode)
{
    Resource* missing = LoadAsync("chara/nothing.bin");
    ASSERT_TRUE(WaitFinished(missing));
    EXPECT_EQ(missing->GetResultState(), Resource::kResultFailed);
    EXPECT_EQ(missing->GetLastError(), kStorageNotFound);
    missing->Release();
    EXPECT_EQ(manager->Load("chara/nothing2.bin", HashResourcePath("chara/nothing2.bin"), true), nullptr);
}

TEST_F(PackMountTest, BadPacksAreRefused)
{
    PackWriter good("x");
    good.AddStored("a.bin", Text("a"));
    const std::vector<uint8_t> valid = good.Build();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        Result packError;
    };
    std::vector<uint8_t> noMagic = valid;
    noMagic[0] = 'X';
    std::vector<uint8_t> hugeHeader = valid;
    PackWrite32(hugeHeader.data() + kPackOffHeaderSize, 0x7FFFFFFF);
    std::vector<uint8_t> badName = valid;
    PackWrite64(badName.data() + kPackHeaderFixedSize + kEntryOffName, 0x7FFFFFFF);
    std::vector<uint8_t> manyEntries = valid;
    PackWrite32(manyEntries.data() + kPackOffEntryCount, 0x10000000);
    const Case cases[] = {
        {"0101.pac", std::vector<uint8_t>(1023, 0), kResultPackBadHeader},
        {"0102.pac", noMagic, kResultPackBadHeader},
        {"0103.pac", hugeHeader, kResultPackBadHeader},
        {"0106.pac", badName, kResultPackBadIndex},
        {"0107.pac", manyEntries, kResultPackBadIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytesToFile(DataPath(c.name), c.bytes));
        EXPECT_EQ(manager->MountPack(c.name), kResultPackMountFailed);
        // Loaded again, held, the pack resource fails with the pack's own code.
        Resource* pack = manager->Load(c.name, HashResourcePath(c.name), false,
                                       ResourceFactory::Make(&PackResource::CreateMounted), nullptr);
        ASSERT_NE(pack, nullptr);
        ASSERT_TRUE(WaitFinished(pack));
        EXPECT_EQ(pack->GetResultState(), Resource::kResultFailed);
        EXPECT_EQ(pack->GetLastError(), c.packError);
        pack->Release();
    }
    EXPECT_EQ(manager->MountedPackCount(), 0u);
}

// Entry `index` of a built pack.
PackEntry* EntryOf(std::vector<uint8_t>& pack, uint32_t index)
{
    return reinterpret_cast<PackEntry*>(pack.data() + kPackHeaderFixedSize) + index;
}

PackChunkEntry* ChunkOf(std::vector<uint8_t>& pack, uint32_t index)
{
    return reinterpret_cast<PackChunkEntry*>(pack.data() + PackRead64(pack.data() + kPackOffChunkTable)) + index;
}

TEST_F(PackMountTest, SizesAndOffsetsBeyondTheFileAreRefusedAtMount)
{
    // Entries: 0 stored, 1 one compressed stream, 2 blocks, 3 in chunk 0.
    PackWriter writer("x");
    writer.AddStored("stored.bin", Pattern(3000, 1));
    writer.AddCompressed("stream.bin", Pattern(5000, 2));
    writer.AddBlocks("blocks.bin", Pattern(70000, 3));
    writer.AddToChunk("chunked.bin", Pattern(4000, 4));
    const std::vector<uint8_t> valid = writer.Build();
    const uint64_t fileSize = valid.size();
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, uint64_t fileSize);
    };
    const Case cases[] = {
        {"stored member claims 1 TiB", [](std::vector<uint8_t>& p, uint64_t) { EntryOf(p, 0)->fileSize = 1ull << 40; }},
        {"stored member runs past the end",
         [](std::vector<uint8_t>& p, uint64_t size) { EntryOf(p, 0)->dataOffset = size - 100; }},
        {"stored member starts past the end",
         [](std::vector<uint8_t>& p, uint64_t size) { EntryOf(p, 0)->dataOffset = size * 4; }},
        {"stream stored bytes past the end",
         [](std::vector<uint8_t>& p, uint64_t size) { EntryOf(p, 1)->storedSize = static_cast<uint32_t>(size); }},
        {"stream decompresses to more than its bytes can give",
         [](std::vector<uint8_t>& p, uint64_t) { EntryOf(p, 1)->fileSize = uint64_t(EntryOf(p, 1)->storedSize) * 5000; }},
        {"blocks stored bytes past the end",
         [](std::vector<uint8_t>& p, uint64_t size) { EntryOf(p, 2)->dataOffset = size - 10; }},
        {"chunk stored bytes past the end",
         [](std::vector<uint8_t>& p, uint64_t size) { ChunkOf(p, 0)->fileOffset = size; }},
        {"chunk stored size past the end",
         [](std::vector<uint8_t>& p, uint64_t size) { ChunkOf(p, 0)->storedSize = static_cast<uint32_t>(size); }},
        {"chunk decompressed size beyond its bytes",
         [](std::vector<uint8_t>& p, uint64_t) { ChunkOf(p, 0)->decompressedSize = 0xFFFFFFF0u; }},
        {"header size beyond what one entry needs",
         [](std::vector<uint8_t>& p, uint64_t) {
             PackWrite32(p.data() + kPackOffEntryCount, 1);
             PackWrite32(p.data() + kPackOffHeaderSize, static_cast<uint32_t>(PackMaxHeaderSize(1, 1) + 16));
             p.resize(PackMaxHeaderSize(1, 1) + 4096);
         }},
    };
    const char* const names[] = {"0101.pac", "0102.pac", "0103.pac", "0106.pac", "0107.pac",
                                 "0108.pac", "0109.pac", "0112.pac", "0113.pac", "0114.pac"};
    static_assert(std::size(names) == std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        std::vector<uint8_t> bytes = valid;
        cases[i].damage(bytes, fileSize);
        ASSERT_TRUE(WriteBytesToFile(DataPath(names[i]), bytes));
        EXPECT_EQ(manager->MountPack(names[i]), kResultPackMountFailed);
        Resource* pack = manager->Load(names[i], HashResourcePath(names[i]), false,
                                       ResourceFactory::Make(&PackResource::CreateMounted), nullptr);
        ASSERT_NE(pack, nullptr);
        ASSERT_TRUE(WaitFinished(pack));
        EXPECT_EQ(pack->GetResultState(), Resource::kResultFailed);
        const Result expected = i + 1 == std::size(cases) ? kResultPackBadHeader : kResultPackBadIndex;
        EXPECT_EQ(pack->GetLastError(), expected);
        pack->Release();
    }
    EXPECT_EQ(manager->MountedPackCount(), 0u);

    // The undamaged pack still mounts and serves every member.
    ASSERT_TRUE(WriteBytesToFile(DataPath("0000.pac"), valid));
    ASSERT_EQ(manager->MountPack("0000.pac"), 0);
    Resource* member = LoadAsync("x/chunked.bin");
    ASSERT_TRUE(WaitFinished(member));
    EXPECT_EQ(member->GetResultState(), Resource::kResultLoaded);
    member->Release();
}

TEST_F(PackMountTest, SparseFileWithAHugeHeaderIsRefusedWithoutReadingIt)
{
    // 4 KiB of bytes in a file of more than 4 GiB: the header claims almost all of it.
    PackWriter writer("x");
    writer.AddStored("a.bin", Text("a"));
    std::vector<uint8_t> bytes = writer.Build();
    PackWrite32(bytes.data() + kPackOffHeaderSize, 0xFFFFFF00u);
    bytes.resize(4096);
    ASSERT_TRUE(WriteBytesToFile(DataPath("0101.pac"), bytes));
    std::error_code error;
    std::filesystem::resize_file(DataPath("0101.pac"), (4ull << 30) + 4096, error);
    if (error)
        GTEST_SKIP() << "this file system holds no sparse file: " << error.message();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager->MountPack("0101.pac"), kResultPackMountFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(PackMountTest, ContentPackMemberBeyondItsBytesIsRefused)
{
    PackWriter content("cut/timeline");
    content.AddStored("one.bin", Text("first"));
    content.AddStored("two.bin", Text("second"));
    std::vector<uint8_t> bytes = content.Build();
    EntryOf(bytes, 1)->fileSize = 1ull << 40;
    ASSERT_TRUE(WriteBytesToFile(DataPath("timeline.pac"), bytes));
    Resource* pack = LoadAsync("timeline.pac");
    ASSERT_TRUE(WaitFinished(pack));
    EXPECT_EQ(pack->GetResultState(), Resource::kResultFailed);
    EXPECT_EQ(pack->GetLastError(), kResultPackBadIndex);
    pack->Release();
}

TEST_F(PackMountTest, LoadLargerThanTheMachineFailsOnceInsteadOfWaitingForMemory)
{
    PackWriter content("cut/big");
    content.AddStored("one.bin", Pattern(6000, 1));
    ASSERT_TRUE(content.WriteFile(DataPath("big.pac")));
    // A machine of 2 KiB: the content pack's 6 KiB can never be had, however much is free.
    host::PhysicalMemoryStatus tiny;
    tiny.totalBytes = 2048;
    tiny.availableBytes = 1ull << 30;
    host::SetPhysicalMemoryOverride(&tiny);
    const auto start = std::chrono::steady_clock::now();
    Resource* pack = LoadAsync("big.pac");
    const bool finished = WaitFinished(pack);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    host::SetPhysicalMemoryOverride(nullptr);
    ASSERT_TRUE(finished);
    EXPECT_LT(elapsed, std::chrono::milliseconds(900));  // no second of waiting for memory
    EXPECT_EQ(pack->GetResultState(), Resource::kResultFailed);
    EXPECT_EQ(pack->GetLastError(), kResultResourceNoMemory);
    pack->Release();
}

TEST_F(PackMountTest, PackThatIsThereButCannotBeReadIsRefusedWithItsOwnCode)
{
    PackWriter writer("x");
    writer.AddStored("a.bin", Text("a"));
    struct Case
    {
        const char* name;
        const char* what;
    };
    const Case cases[] = {{"0101.pac", "FIFO"}, {"0102.pac", "device"}, {"0103.pac", "no read rights"}};
    ASSERT_EQ(::mkfifo(DataPath("0101.pac").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", DataPath("0102.pac"));
    ASSERT_TRUE(writer.WriteFile(DataPath("0103.pac")));
    host::test::UnreadableFile locked(DataPath("0103.pac"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::strcmp(c.what, "no read rights") == 0 && !locked.IsRefused())
            continue;  // said below
        ASSERT_EQ(InitializeResultLog(), kResultOk);
        // Mounting runs on this thread: a blocking open would never return.
        EXPECT_EQ(manager->MountPack(c.name), kResultPackMountFailed);
        char dump[ResultLog::kDumpSize];
        GetResultLog()->DumpAll(dump);
        DestroyResultLog();
        // The pack's own failure is access denied, never "not found" or "empty".
        const std::string packLine = std::string(c.name) + ": error MAROV: 0xa1000005";
        EXPECT_NE(std::strstr(dump, packLine.c_str()), nullptr) << dump;
        EXPECT_EQ(std::strstr(dump, "0x96050015"), nullptr) << dump;
    }
    EXPECT_EQ(manager->MountedPackCount(), 0u);
    if (!locked.IsRefused())
        GTEST_SKIP() << "this process reads files whatever their permissions: the no-rights case was not run";
}

TEST_F(PackMountTest, MountOrderStopsAtTheFirstMissingPack)
{
    uint32_t count = 0;
    const char* const* reduced = ResourceManager::PackList(true, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(reduced[2], "0003.pac");
    ResourceManager::PackList(false, &count);
    EXPECT_EQ(count, 47u);

    PackWriter empty("p");
    ASSERT_TRUE(empty.WriteFile(DataPath("0000.pac")));
    ASSERT_TRUE(empty.WriteFile(DataPath("0001.pac")));
    EXPECT_EQ(manager->MountPacks(true), kResultPackMountFailed);  // 0003.pac is missing
    EXPECT_EQ(manager->MountedPackCount(), 2u);
    ASSERT_TRUE(empty.WriteFile(DataPath("0003.pac")));
    EXPECT_EQ(manager->MountPacks(true), 0);
    EXPECT_EQ(manager->MountedPackCount(), 3u);
}

TEST_F(PackMountTest, QuitAskedForWhilePacksMountStopsBetweenTwoPacks)
{
    PackWriter empty("p");
    for (const char* name : {"0000.pac", "0001.pac", "0003.pac"})
        ASSERT_TRUE(empty.WriteFile(DataPath(name)));
    static int asked = 0;
    asked = 0;
    // The quit comes while the second pack mounts.
    manager->SetStopQuery([] { return ++asked > 2; });
    EXPECT_EQ(manager->MountPacks(true), kResultResourceCancelled);
    EXPECT_EQ(manager->MountedPackCount(), 2u);
    manager->SetStopQuery(nullptr);
}

TEST_F(PackMountTest, ContentPackMembersBecomeResources)
{
    PackWriter content("cut/timeline");
    content.AddStored("one.bin", Text("first"));
    content.AddStored("two.bin", Text("second"));
    ASSERT_TRUE(content.WriteFile(DataPath("timeline.pac")));
    std::vector<uint8_t> wrongSize = content.Build();
    wrongSize.push_back(0);
    ASSERT_TRUE(WriteBytesToFile(DataPath("wrong.pac"), wrongSize));

    Resource* pack = LoadAsync("timeline.pac");
    ASSERT_TRUE(WaitFinished(pack));
    ASSERT_EQ(pack->GetResultState(), Resource::kResultLoaded);
    auto* contentPack = dynamic_cast<ContentPack*>(pack);
    ASSERT_NE(contentPack, nullptr);
    EXPECT_EQ(contentPack->MemberCount(), 2u);
    // Every member copied its bytes, so the pack let its own copy go.
    EXPECT_EQ(pack->GetData(), nullptr);
    Resource* member = LoadAsync("cut/timeline/two.bin");
    ASSERT_TRUE(WaitFinished(member));
    EXPECT_EQ(Bytes(member), "second");
    member->Release();
    pack->Release();

    Resource* wrong = LoadAsync("wrong.pac");
    ASSERT_TRUE(WaitFinished(wrong));
    EXPECT_EQ(wrong->GetResultState(), Resource::kResultFailed);
    EXPECT_EQ(wrong->GetLastError(), kResultPackBadIndex);
    wrong->Release();
}

TEST_F(PackMountTest, DamagedContentPacksFailWithTheirCodes)
{
    PackWriter content("cut/damaged");
    content.AddStored("one.bin", Text("first"));
    const std::vector<uint8_t> good = content.Build();
    const size_t member = kPackHeaderFixedSize;  // the first entry
    const struct {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
        Result expected;
    } cases[] = {
        {"shorter than the fixed header", [](std::vector<uint8_t>& b) { b.resize(kPackHeaderFixedSize - 1); },
         kResultPackBadHeader},
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, kResultPackBadHeader},
        {"header size beyond the file", [](std::vector<uint8_t>& b) { PackWrite32(b.data() + kPackOffHeaderSize, uint32_t(b.size() + 4096)); },
         kResultPackBadIndex},
        {"member data beyond the file", [](std::vector<uint8_t>& b) { PackWrite64(b.data() + member + kEntryOffDataOffset, b.size() - 2); },
         kResultPackBadIndex},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        if (bytes.size() >= kPackHeaderFixedSize) PackWrite64(bytes.data() + kPackOffTotalSize, bytes.size());
        const std::string name = "damaged" + std::to_string(n++) + ".pac";
        ASSERT_TRUE(WriteBytesToFile(DataPath(name), bytes));
        Resource* pack = LoadAsync(name.c_str());
        ASSERT_TRUE(WaitFinished(pack));
        EXPECT_EQ(pack->GetResultState(), Resource::kResultFailed);
        EXPECT_EQ(pack->GetLastError(), c.expected);
        pack->Release();
    }
}

TEST_F(PackMountTest, PacksUnderAnUpperCaseFolderMountAndServeMembers)
{
    ASSERT_NE(root.string().find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
    // The reduced start-up list, each pack with one member; the first also has a patch.
    const char* packs[] = {"0000.pac", "0001.pac", "0003.pac"};
    for (const char* pack : packs) {
        PackWriter writer("system");
        writer.AddStored(std::string(pack, 4) + ".txt", Text(std::string("in ") + pack));
        ASSERT_TRUE(writer.WriteFile(DataPath(pack)));
    }
    PackWriter patch("system");
    patch.AddStored("0000.txt", Text("patched"));
    ASSERT_TRUE(patch.WriteFile(DataPath("0000.diff.pac")));

    ASSERT_EQ(manager->MountPacks(true), 0);
    EXPECT_EQ(manager->MountedPackCount(), 4u);
    EXPECT_EQ(StorageSystem::Get()->RegisteredPackCount(), 4u);

    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {{"system/0000.txt", "patched"}, {"system/0001.txt", "in 0001.pac"}, {"system/0003.txt", "in 0003.pac"}};
    for (const auto& c : cases) {
        Resource* r = LoadAsync(c.path);
        ASSERT_NE(r, nullptr) << c.path;
        ASSERT_TRUE(WaitFinished(r)) << c.path;
        EXPECT_EQ(r->GetResultState(), Resource::kResultLoaded) << c.path;
        EXPECT_EQ(Bytes(r), c.expected) << c.path;
        r->Release();
        // The member is served by a pack registered under the folder as written.
        StoragePack* pack = nullptr;
        const std::string full = root.string() + "/data/" + c.path;
        ASSERT_NE(StorageSystem::Get()->FindInPacks(full.c_str(), &pack), nullptr) << full;
        EXPECT_EQ(pack->FileName().rfind(root.string(), 0), 0u) << pack->FileName();
    }
}
