#include "host/file/Directory.h"
#include "host/file/File.h"
#include "host/file/FileError.h"
#include "host/file/FileSystem.h"
#include "host/file/tests/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace host {
namespace {

void Write(const std::string& path, const std::string& bytes)
{
    FileHandle f = OpenFile(path.c_str(), kAccessWrite, kShareNone, FileCreation::CreateAlways, 0);
    ASSERT_NE(f, kInvalidFile);
    ASSERT_TRUE(WriteFileAt(f, bytes.data(), bytes.size(), 0, nullptr));
    CloseFile(f);
}

std::string Read(const std::string& path)
{
    FileHandle f = OpenFile(path.c_str(), kAccessRead, kShareRead, FileCreation::OpenExisting, 0);
    if (f == kInvalidFile) return "<missing>";
    char buffer[256];
    size_t n = 0;
    ReadFileAt(f, buffer, sizeof buffer, 0, &n);
    CloseFile(f);
    return std::string(buffer, n);
}

TEST(FileSystemTest, AttributesOfFilesFoldersAndMissingPaths)
{
    test::TempFolder folder;
    const std::string file = folder.Path("f.txt");
    Write(file, "x");
    EXPECT_EQ(GetPathAttributes(file.c_str()), kAttributeNormal);
    EXPECT_EQ(GetPathAttributes(folder.Path().c_str()) & kAttributeDirectory, kAttributeDirectory);
    EXPECT_EQ(GetPathAttributes(folder.Path("none").c_str()), kInvalidAttributes);
    EXPECT_EQ(GetLastFileError(), kErrorFileNotFound);
    EXPECT_EQ(GetPathAttributes(folder.Path("none/deeper").c_str()), kInvalidAttributes);
    EXPECT_EQ(GetLastFileError(), kErrorPathNotFound);

    ASSERT_TRUE(SetPathAttributes(file.c_str(), kAttributeReadOnly));
    EXPECT_EQ(GetPathAttributes(file.c_str()) & kAttributeReadOnly, kAttributeReadOnly);
    ASSERT_TRUE(SetPathAttributes(file.c_str(), kAttributeNormal));
    EXPECT_EQ(GetPathAttributes(file.c_str()), kAttributeNormal);
}

TEST(FileSystemTest, MoveCopyAndDelete)
{
    test::TempFolder folder;
    const std::string a = folder.Path("a"), b = folder.Path("b"), c = folder.Path("c");
    Write(a, "first");
    Write(b, "second");
    EXPECT_FALSE(MovePath(a.c_str(), b.c_str(), false));
    EXPECT_EQ(GetLastFileError(), kErrorAlreadyExists);
    ASSERT_TRUE(MovePath(a.c_str(), b.c_str(), true));
    EXPECT_EQ(Read(b), "first");
    EXPECT_EQ(Read(a), "<missing>");
    EXPECT_FALSE(MovePath(a.c_str(), c.c_str(), true));
    EXPECT_EQ(GetLastFileError(), kErrorFileNotFound);

    ASSERT_TRUE(CopyPath(b.c_str(), c.c_str(), true));
    EXPECT_EQ(Read(c), "first");
    EXPECT_FALSE(CopyPath(b.c_str(), c.c_str(), true));
    EXPECT_EQ(GetLastFileError(), kErrorFileExists);

    EXPECT_FALSE(DeletePath(folder.Path().c_str()));
    EXPECT_EQ(GetLastFileError(), kErrorAccessDenied);
    EXPECT_FALSE(DeletePath(folder.Path("gone").c_str()));
    EXPECT_EQ(GetLastFileError(), kErrorFileNotFound);

    // An open handle without delete sharing refuses deletion until it is closed.
    FileHandle held = OpenFile(c.c_str(), kAccessRead, kShareRead, FileCreation::OpenExisting, 0);
    EXPECT_FALSE(DeletePath(c.c_str()));
    EXPECT_EQ(GetLastFileError(), kErrorAccessDenied);
    CloseFile(held);
    held = OpenFile(c.c_str(), kAccessRead, kShareRead | kShareDelete, FileCreation::OpenExisting, 0);
    EXPECT_TRUE(DeletePath(c.c_str()));
    CloseFile(held);
}

TEST(FileSystemTest, FoldersAndSpace)
{
    test::TempFolder folder;
    const std::string sub = folder.Path("sub");
    ASSERT_TRUE(CreateFolder(sub.c_str()));
    EXPECT_FALSE(CreateFolder(sub.c_str()));
    EXPECT_EQ(GetLastFileError(), kErrorAlreadyExists);
    EXPECT_FALSE(CreateFolder(folder.Path("x/y").c_str()));
    EXPECT_EQ(GetLastFileError(), kErrorPathNotFound);
    Write(sub + "/f", "1");
    EXPECT_FALSE(RemoveFolder(sub.c_str()));
    EXPECT_EQ(GetLastFileError(), kErrorDirNotEmpty);

    FreeSpace space;
    ASSERT_TRUE(GetFreeSpace(folder.Path().c_str(), &space));
    EXPECT_GT(space.total, 0u);
    EXPECT_LE(space.availableToCaller, space.total);
    // The answer depends on the machine; either way it is one of the documented ones.
    DriveKind kind;
    kind.seekPenalty = 7;
    kind.nvme = true;
    if (GetDriveKind(folder.Path().c_str(), &kind)) {
        EXPECT_TRUE(kind.seekPenalty == 0 || kind.seekPenalty == 1) << kind.seekPenalty;
    } else {
        EXPECT_EQ(GetLastFileError(), kErrorGeneralFailure);  // no block device found behind the folder
        EXPECT_EQ(kind.seekPenalty, -1);
    }
    EXPECT_FALSE(GetDriveKind(folder.Path("missing").c_str(), &kind));
    EXPECT_EQ(GetLastFileError(), kErrorFileNotFound);
    EXPECT_FALSE(GetDriveKind(folder.Path().c_str(), nullptr));
    EXPECT_EQ(GetLastFileError(), kErrorInvalidParameter);
}

TEST(DirectoryTest, ListsMatchingEntriesThenNoMoreFiles)
{
    test::TempFolder folder;
    Write(folder.Path("one.txt"), "1");
    Write(folder.Path("two.bin"), "22");
    Write(folder.Path("noext"), "333");
    ASSERT_TRUE(CreateFolder(folder.Path("sub").c_str()));

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"*.*", {".", "..", "noext", "one.txt", "sub", "two.bin"}},
        {"*.txt", {"one.txt"}},
        {"t?o.*", {"two.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        FindEntry entry{};
        const std::string pattern = folder.Path() + "/" + c.pattern;
        FindHandle find = FindFirst(pattern.c_str(), &entry);
        ASSERT_NE(find, nullptr);
        std::vector<std::string> names;
        do {
            names.push_back(entry.name);
            if (names.back() == "sub") {
                EXPECT_TRUE(entry.attributes & kAttributeDirectory);
            }
            if (names.back() == "two.bin") {
                EXPECT_EQ(entry.size, 2u);
            }
        } while (FindNext(find, &entry));
        EXPECT_EQ(GetLastFileError(), kErrorNoMoreFiles);
        FindClose(find);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
    }
    FindEntry entry{};
    EXPECT_EQ(FindFirst((folder.Path() + "/*.none").c_str(), &entry), nullptr);
    EXPECT_EQ(GetLastFileError(), kErrorFileNotFound);
    EXPECT_EQ(FindFirst((folder.Path() + "/missing/*.*").c_str(), &entry), nullptr);
    EXPECT_EQ(GetLastFileError(), kErrorPathNotFound);
}

}  // namespace
}  // namespace host
