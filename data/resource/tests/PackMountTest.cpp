#include "data/path/PathHash.h"
#include "data/resource/ContentPack.h"
#include "data/resource/PackResource.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceManager.h"
#include "data/resource/ResourceResults.h"
#include "data/storage/PackFormat.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "tools/content/PackWriter.h"
#include "tools/content/TableWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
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
