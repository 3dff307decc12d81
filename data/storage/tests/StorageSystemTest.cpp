#include "data/path/ResourcePath.h"
#include "data/storage/FileReader.h"
#include "data/storage/StorageFile.h"
#include "data/storage/StoragePack.h"
#include "data/storage/StorageSystem.h"
#include "data/storage/tests/TestPack.h"
#include "host/file/FileError.h"
#include "host/file/FileFaults.h"
#include "host/file/FileSystem.h"
#include "platform/core/ResultLog.h"
#include "platform/memory/MallocAllocator.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace storage_test {
namespace {

class StorageSystemTest : public StorageFixture {};

TEST_F(StorageSystemTest, FoldersKeepTheCaseOfAbsolutePaths)
{
    StorageStartOptions options;
    options.steamUserId = 76561198000000042ull;
    MakeStorage(false, 3, options);
    EXPECT_EQ(m_storage->WorkingFolder(), m_work + "/");
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::ContentRoot), m_work + "/resources/release/master/");
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::ExecutableFolder), m_temp.Path("Bin") + "/");
    const std::string user = m_temp.Path("Docs") + "/My Games/TORVALE/";
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::UserData), user + "Steam/76561198000000042/");
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::Screenshots), user + "Screenshots/");
    // The demo's folder in the full build too, with the same storefront part, not created.
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::DemoUserData),
              m_temp.Path("Docs") + "/My Games/TORVALE DEMO/Steam/76561198000000042/");
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::RoamingAppData), m_temp.Path("Config") + "/Vantorg/TORVALE/");
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::LocalAppData), m_temp.Path("Share") + "/Vantorg/TORVALE/");
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::None), "");
    for (StorageFolder f : {StorageFolder::UserData, StorageFolder::Screenshots, StorageFolder::RoamingAppData,
                            StorageFolder::LocalAppData})
        EXPECT_TRUE(std::filesystem::is_directory(m_storage->GetFolderPath(f)));
    EXPECT_FALSE(std::filesystem::exists(m_storage->GetFolderPath(StorageFolder::DemoUserData)));

    EXPECT_EQ(StorageSystem::Create(3, false, StorageStartOptions{}), kStorageExists);
    EXPECT_EQ(StorageSystem::Get(), m_storage);
}

TEST_F(StorageSystemTest, UnusableUserFoldersRefuseOrGoOnAsTheirRoleSays)
{
    // A folder under a plain file cannot be made by anyone, root included.
    const std::string blocker = m_temp.Path("plain-file");
    WriteBytes(blocker, {1});
    const std::string unusable = blocker + "/below";
    struct Case {
        const char* what;
        void (*spoil)(StorageStartOptions&, const std::string&);
        Result result;
        StorageFolder emptied;
    };
    const Case cases[] = {
        {"documents: saves have nowhere to go", [](StorageStartOptions& o, const std::string& p) { o.documentsFolder = p; },
         kStorageFolderNotCreated, StorageFolder::None},
        {"roaming application data", [](StorageStartOptions& o, const std::string& p) { o.roamingAppDataFolder = p; },
         kResultOk, StorageFolder::RoamingAppData},
        {"local application data", [](StorageStartOptions& o, const std::string& p) { o.localAppDataFolder = p; },
         kResultOk, StorageFolder::LocalAppData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StorageSystem::Destroy();
        StorageStartOptions options;
        options.workingFolder = m_temp.Path("Work");
        options.executableFolder = m_temp.Path("Bin");
        options.documentsFolder = m_temp.Path("Docs");
        options.roamingAppDataFolder = m_temp.Path("Config");
        options.localAppDataFolder = m_temp.Path("Share");
        c.spoil(options, unusable);
        ASSERT_EQ(InitializeResultLog(), kResultOk);
        EXPECT_EQ(StorageSystem::Create(3, false, options), c.result);
        // A folder the start-up does without leaves no failure behind: a normal quit exits 0.
        const Result recorded = GetFirstRecordedResult();
        DestroyResultLog();
        if (c.result == kResultOk) {
            EXPECT_EQ(recorded, kResultOk);
            ASSERT_NE(StorageSystem::Get(), nullptr);
            EXPECT_EQ(StorageSystem::Get()->GetFolderPath(c.emptied), "");
        } else {
            EXPECT_EQ(recorded, c.result);
            EXPECT_EQ(StorageSystem::Get(), nullptr);
        }
    }
}

TEST_F(StorageSystemTest, ContentRootByModeAndLayout)
{
    MakeStorage(true);
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::ContentRoot), m_work + "/data/");
    EXPECT_TRUE(m_storage->PackedMode());
    MakeStorage(false, 1);
    EXPECT_EQ(m_storage->GetFolderPath(StorageFolder::ContentRoot), m_work + "/");
    StorageStartOptions demo;
    demo.demo = true;
    demo.steamDeck = true;
    MakeStorage(false, 0, demo);
    EXPECT_EQ(m_storage->Title(), "TORVALE DEMO");
    EXPECT_FALSE(m_storage->FullQualityVariants());
    EXPECT_EQ(m_storage->GetDrive().busType, 17u);
}

TEST_F(StorageSystemTest, LooseModeResolvesPlatformFilesVariantsAndMisses)
{
    MakeStorage(false);
    const std::string master = m_work + "/resources/release/master/";
    const std::string platform = m_work + "/resources_win/release/master/";
    std::filesystem::create_directories(master + "ui");
    std::filesystem::create_directories(platform + "ui");
    WriteBytes(master + "ui/both.tex", Bytes(10, 1));
    WriteBytes(platform + "ui/both.tex", Bytes(20, 2));
    WriteBytes(master + "ui/menu.pzd", Bytes(30, 3));
    WriteBytes(master + "ui/menu.en.pzd", Bytes(31, 4));
    WriteBytes(master + "ui/only.pzd", Bytes(32, 5));
    WriteBytes(master + "ui/model.h.mdl", Bytes(40, 6));
    WriteBytes(master + "ui/model.l.mdl", Bytes(41, 7));

    std::string out;
    StorageFile file;
    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/both.tex", 0, StorageFolder::ContentRoot, false, false, &file), kResultOk);
    EXPECT_EQ(out, platform + "ui/both.tex");  // the platform folder is searched first
    EXPECT_EQ(file.Size(), 20u);

    ResourcePath localised("UI/Menu.pzd");
    localised.SetFlags(kPathLocalised | 1);
    EXPECT_EQ(m_storage->ResolvePath(&out, localised, StorageFolder::ContentRoot, false, false, nullptr), kResultOk);
    EXPECT_EQ(out, master + "ui/menu.en.pzd");
    localised.Assign("ui/only.pzd");
    EXPECT_EQ(m_storage->ResolvePath(&out, localised, StorageFolder::ContentRoot, false, false, nullptr), kResultOk);
    EXPECT_EQ(out, master + "ui/only.pzd");  // no English file: the plain name
    localised.SetFlags(kPathLocalised | 14);  // no language: no variant is tried
    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/menu.pzd", localised.Flags(), StorageFolder::ContentRoot, false, false,
                                     nullptr), kResultOk);
    EXPECT_EQ(out, master + "ui/menu.pzd");

    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/model.mdl", kPathQualityVariants, StorageFolder::ContentRoot, false,
                                     false, nullptr), kResultOk);
    EXPECT_EQ(out, master + "ui/model.h.mdl");

    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/none.tex", 0, StorageFolder::ContentRoot, false, false, nullptr),
              kStorageNotFound);
    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/none.tex", 0, StorageFolder::ContentRoot, true, false, nullptr), kResultOk);
    EXPECT_EQ(out, master + "ui/none.tex");  // name only
    EXPECT_TRUE(m_storage->Exists("ui/menu.pzd", StorageFolder::ContentRoot));
    EXPECT_FALSE(m_storage->Exists("ui", StorageFolder::ContentRoot));  // a folder is no file
    EXPECT_EQ(m_storage->StripRoot((platform + "ui/x").c_str()), std::string("ui/x"));
    EXPECT_EQ(m_storage->StripRoot((master + "ui/x").c_str()), std::string("ui/x"));

    StorageStartOptions deck;
    deck.steamDeck = true;
    MakeStorage(false, 3, deck);
    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/model.mdl", kPathQualityVariants, StorageFolder::ContentRoot, false,
                                     false, nullptr), kResultOk);
    EXPECT_EQ(out, master + "ui/model.l.mdl");
}

TEST_F(StorageSystemTest, PackedModeFindsPackMembersThenLooseFilesWithoutVariants)
{
    MakeStorage(true);
    TestPackBuilder builder("ui");
    builder.Stored("a.tex", Bytes(64, 8));
    const auto header = builder.WriteFile(Content("0000.pac"));
    std::vector<uint8_t> block(header);
    StoragePack pack;
    ASSERT_EQ(pack.Attach(Content("0000.pac").c_str(), block.data()), kResultOk);
    ASSERT_EQ(m_storage->AddPack("ui", &pack), kResultOk);
    std::filesystem::create_directories(Content("ui"));
    WriteBytes(Content("ui/loose.tex"), Bytes(5, 9));
    WriteBytes(Content("ui/loose.en.tex"), Bytes(6, 10));

    std::string out;
    StorageFile file;
    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/a.tex", 0, StorageFolder::ContentRoot, false, false, &file), kResultOk);
    EXPECT_EQ(file.Pack(), &pack);
    EXPECT_EQ(file.Size(), 64u);
    StorageFile loose;
    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/loose.tex", kPathLocalised | 1, StorageFolder::ContentRoot, false,
                                     false, &loose), kResultOk);
    EXPECT_EQ(out, Content("ui/loose.tex"));  // no language variant in packed mode
    EXPECT_EQ(loose.Size(), 5u);
    EXPECT_FALSE(loose.IsOpen());  // leaves with its size known and no handle held
    EXPECT_EQ(m_storage->ResolvePath(&out, "ui/gone.tex", 0, StorageFolder::ContentRoot, false, false, nullptr),
              kStorageNotFound);
    m_storage->RemovePack(&pack);
}

TEST_F(StorageSystemTest, WriteKeepingOldReplacesWholeAndRestoresOnFailure)
{
    MakeStorage(false);
    const std::string full = m_storage->GetFolderPath(StorageFolder::UserData) + "config.xml";
    const auto first = Bytes(300, 11), second = Bytes(500, 12);

    ASSERT_EQ(m_storage->WriteKeepingOld("config.xml", first.data(), first.size()), kResultOk);
    EXPECT_EQ(ReadBytes(full), first);
    ASSERT_EQ(m_storage->WriteKeepingOld("config.xml", second.data(), second.size()), kResultOk);
    EXPECT_EQ(ReadBytes(full), second);
    EXPECT_FALSE(std::filesystem::exists(full + ".old"));
    EXPECT_FALSE(std::filesystem::exists(full + ".tmp"));

    // A failing write leaves the previous content whole under the file's name.
    EXPECT_EQ(m_storage->WriteKeepingOld("config.xml", nullptr, 100), kStorageBadArgument);
    EXPECT_EQ(ReadBytes(full), second);
    EXPECT_FALSE(std::filesystem::exists(full + ".old"));
    // ... and a new file whose write fails leaves nothing behind.
    EXPECT_EQ(m_storage->WriteKeepingOld("new.bin", nullptr, 100), kStorageBadArgument);
    EXPECT_FALSE(std::filesystem::exists(m_storage->GetFolderPath(StorageFolder::UserData) + "new.bin"));
    EXPECT_FALSE(std::filesystem::exists(m_storage->GetFolderPath(StorageFolder::UserData) + "new.bin.tmp"));
    // A target folder that is missing is a failure, not a crash.
    EXPECT_TRUE(Failed(m_storage->WriteKeepingOld("no/such/folder.bin", first.data(), first.size())));
}

// A failure at any step of the replacement leaves either the old or the new content whole under the
// file's own name, and no temporary or ".old" file behind.
TEST_F(StorageSystemTest, WriteKeepingOldFailingAtEachStepKeepsOneWholeFile)
{
    MakeStorage(false);
    const std::string full = m_storage->GetFolderPath(StorageFolder::UserData) + "profile.bin";
    const auto before = Bytes(4000, 21), after = Bytes(6000, 22);
    const struct {
        host::FileFaultPoint point;
        uint32_t nth;
        bool existed;
        const char* step;
    } cases[] = {
        {host::FileFaultPoint::Write, 1, true, "writing the new bytes"},
        {host::FileFaultPoint::Flush, 1, true, "flushing the new bytes"},
        {host::FileFaultPoint::Copy, 1, true, "keeping the old copy"},
        {host::FileFaultPoint::Write, 2, true, "writing the old copy"},
        {host::FileFaultPoint::Move, 1, true, "renaming over the old file"},
        {host::FileFaultPoint::Write, 1, false, "writing a new file"},
        {host::FileFaultPoint::Flush, 1, false, "flushing a new file"},
        {host::FileFaultPoint::Move, 1, false, "renaming a new file into place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        std::filesystem::remove(full);
        if (c.existed) WriteBytes(full, before);
        host::FailNthFileOperation(c.point, c.nth, host::kErrorDiskFull);
        EXPECT_TRUE(Failed(m_storage->WriteKeepingOld("profile.bin", after.data(), after.size())));
        host::ClearFileFaults();
        // Every step fails before the rename has happened, so the old content is the whole one.
        if (c.existed) EXPECT_EQ(ReadBytes(full), before);
        else EXPECT_FALSE(std::filesystem::exists(full));
        EXPECT_FALSE(std::filesystem::exists(full + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(full + ".old"));
    }
}

TEST_F(StorageSystemTest, UserFilesReadAndDelete)
{
    MakeStorage(false);
    MallocAllocator allocator;
    const std::string user = m_storage->GetFolderPath(StorageFolder::UserData);
    WriteBytes(user + "save00.bin", Bytes(777, 13));
    WriteBytes(user + "empty.bin", {});

    FileReader* reader = m_storage->ReadUserFile("save00.bin", &allocator);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->BufferSize(), 777u);
    EXPECT_EQ(std::vector<uint8_t>(reader->Buffer(), reader->Buffer() + 777), Bytes(777, 13));
    EXPECT_FALSE(reader->IsOpen());
    DestroyFileReader(reader);
    EXPECT_EQ(m_storage->ReadUserFile("empty.bin", &allocator), nullptr);
    EXPECT_EQ(m_storage->ReadUserFile("missing.bin", &allocator), nullptr);
    EXPECT_EQ(m_storage->ReadUserFile("save00.bin", nullptr), nullptr);
    EXPECT_EQ(allocator.GetOutstandingBytes(), 0u);

    EXPECT_EQ(m_storage->DeleteUserFile("save00.bin"), kResultOk);
    EXPECT_FALSE(std::filesystem::exists(user + "save00.bin"));
    EXPECT_EQ(m_storage->DeleteUserFile("save00.bin"), kStorageNotFound);
}

TEST_F(StorageSystemTest, FileHelpers)
{
    const std::string root = m_temp.Path("Helpers");
    EXPECT_EQ(CreateDirectories((root + "/One/Two/Three/").c_str()), kResultOk);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/One/Two/Three"));
    EXPECT_EQ(CreateDirectories((root + "/One/Two/Three").c_str()), kResultOk);  // already there
    WriteBytes(root + "/f.bin", Bytes(9, 14));
    EXPECT_TRUE(FileExists((root + "/f.bin").c_str()));
    EXPECT_FALSE(FileExists((root + "/One").c_str()));
    EXPECT_EQ(GetFileSizeByPath((root + "/f.bin").c_str()), 9u);
    EXPECT_EQ(GetFileSizeByPath((root + "/none").c_str()), 0u);
    int64_t seconds = 0;
    EXPECT_EQ(GetFileWriteTime(&seconds, (root + "/f.bin").c_str()), kResultOk);
    EXPECT_GT(seconds, 1600000000);
    EXPECT_EQ(GetFileWriteTime(&seconds, (root + "/none").c_str()), kStorageFileNotFound);
    EXPECT_EQ(GetFileWriteTime(&seconds, (root + "/no/none").c_str()), kStorageFileNotFound);
    EXPECT_EQ(MoveFileReplacing((root + "/none").c_str(), (root + "/g.bin").c_str()), kStorageFileNotFound);
    EXPECT_EQ(MoveFileReplacing(nullptr, (root + "/g.bin").c_str()), kStorageBadArgument);
    WriteBytes(root + "/g.bin", Bytes(3, 15));
    EXPECT_EQ(MoveFileReplacing((root + "/f.bin").c_str(), (root + "/g.bin").c_str()), kResultOk);
    EXPECT_EQ(ReadBytes(root + "/g.bin"), Bytes(9, 14));
    host::SetPathAttributes((root + "/g.bin").c_str(), host::kAttributeReadOnly);
    EXPECT_EQ(DeleteFileByPath((root + "/g.bin").c_str()), kResultOk);  // read-only is cleared first
    EXPECT_EQ(DeleteFileByPath((root + "/g.bin").c_str()), kResultOk);  // missing: nothing to do
    EXPECT_EQ(DeleteFileByPath(nullptr), kStorageBadArgument);
    EXPECT_EQ(CreateDirectoryByPath((root + "/One").c_str()), kStorageFolderNotCreated);
    DriveInfo drive;
    const Result driveResult = GetDriveInfo(root.c_str(), &drive);  // kind answers depend on the machine
    if (Succeeded(driveResult)) {
        EXPECT_GT(drive.totalBytes, 0u);
    }
}

}  // namespace
}  // namespace storage_test
