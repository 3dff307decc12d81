#include "host/file/File.h"
#include "host/file/FileError.h"
#include "host/file/tests/TempFolder.h"
#include "host/file/tests/UnreadableFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace host {
namespace {

class FileTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_folder.Path(name);
        FileHandle f = OpenFile(path.c_str(), kAccessWrite, kShareNone, FileCreation::CreateAlways, 0);
        EXPECT_NE(f, kInvalidFile);
        EXPECT_TRUE(WriteFileAt(f, bytes.data(), bytes.size(), 0, nullptr));
        CloseFile(f);
        return path;
    }
    test::TempFolder m_folder;
};

TEST_F(FileTest, OpenFailuresMapToPlatformErrorNumbers)
{
    const std::string existing = Make("a.bin", "abc");
    struct Case {
        std::string path;
        FileCreation creation;
        uint32_t access;
        uint32_t error;
    };
    const Case cases[] = {
        {m_folder.Path("missing.bin"), FileCreation::OpenExisting, kAccessRead, kErrorFileNotFound},
        {m_folder.Path("no/such/folder/x.bin"), FileCreation::OpenExisting, kAccessRead, kErrorPathNotFound},
        {m_folder.Path("no/such/folder/x.bin"), FileCreation::CreateAlways, kAccessWrite, kErrorPathNotFound},
        {m_folder.Path(), FileCreation::OpenExisting, kAccessRead, kErrorAccessDenied},
        {existing, FileCreation::CreateNew, kAccessWrite, kErrorAlreadyExists},
        {m_folder.Path("missing.bin"), FileCreation::TruncateExisting, kAccessWrite, kErrorFileNotFound},
        {"", FileCreation::OpenExisting, kAccessRead, kErrorPathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OpenFile(c.path.c_str(), c.access, kShareRead, c.creation, 0), kInvalidFile);
        EXPECT_EQ(GetLastFileError(), c.error);
    }
}

TEST_F(FileTest, OnlyRegularFilesOpenAndNothingBlocks)
{
    // A FIFO with no writer would hold a blocking open for ever; a device is no file either.
    const std::string fifo = m_folder.Path("pipe.pac");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        uint32_t access;
    };
    const Case cases[] = {
        {fifo, kAccessRead},
        {"/dev/null", kAccessRead},
        {"/dev/zero", kAccessRead},
        {m_folder.Path(), kAccessRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OpenFile(c.path.c_str(), c.access, kShareRead, FileCreation::OpenExisting, 0), kInvalidFile);
        EXPECT_EQ(GetLastFileError(), kErrorAccessDenied);
    }
    // A regular file still reads, and its reads wait for their bytes as before.
    const std::string plain = Make("plain.bin", "abc");
    FileHandle f = OpenFile(plain.c_str(), kAccessRead, kShareRead, FileCreation::OpenExisting, 0);
    ASSERT_NE(f, kInvalidFile);
    char bytes[4] = {};
    size_t read = 0;
    EXPECT_TRUE(ReadFileAt(f, bytes, 3, 0, &read));
    EXPECT_EQ(std::string(bytes, read), "abc");
    CloseFile(f);
}

TEST_F(FileTest, FileWithoutReadRightsIsAccessDeniedNotMissing)
{
    const std::string path = Make("locked.pac", "abc");
    test::UnreadableFile locked(path);
    if (!locked.IsRefused())
        GTEST_SKIP() << "this process reads files whatever their permissions and cannot give that up";
    EXPECT_EQ(OpenFile(path.c_str(), kAccessRead, kShareRead, FileCreation::OpenExisting, 0), kInvalidFile);
    EXPECT_EQ(GetLastFileError(), kErrorAccessDenied);
}

TEST_F(FileTest, ShareModesRefuseConflictingOpensWithSharingViolation)
{
    const std::string path = Make("s.bin", "data");
    struct Case {
        uint32_t firstAccess, firstShare, secondAccess, secondShare;
        bool allowed;
    };
    const Case cases[] = {
        {kAccessRead, kShareRead, kAccessRead, kShareRead, true},
        {kAccessRead, kShareRead, kAccessWrite, kShareRead, false},       // first does not share write
        {kAccessRead, kShareNone, kAccessRead, kShareRead, false},        // exclusive
        {kAccessWrite, kShareRead | kShareWrite, kAccessRead, kShareRead, false},  // second must share write
        {kAccessWrite, kShareRead | kShareWrite, kAccessRead, kShareRead | kShareWrite, true},
    };
    for (const Case& c : cases) {
        FileHandle a = OpenFile(path.c_str(), c.firstAccess, c.firstShare, FileCreation::OpenExisting, 0);
        ASSERT_NE(a, kInvalidFile);
        FileHandle b = OpenFile(path.c_str(), c.secondAccess, c.secondShare, FileCreation::OpenExisting, 0);
        EXPECT_EQ(b != kInvalidFile, c.allowed);
        if (b == kInvalidFile) EXPECT_EQ(GetLastFileError(), kErrorSharingViolation);
        else CloseFile(b);
        CloseFile(a);
    }
    // A refused truncating open must not have truncated the file.
    FileHandle a = OpenFile(path.c_str(), kAccessRead, kShareRead, FileCreation::OpenExisting, 0);
    EXPECT_EQ(OpenFile(path.c_str(), kAccessWrite, kShareRead, FileCreation::CreateAlways, 0), kInvalidFile);
    uint64_t size = 0;
    EXPECT_TRUE(GetFileSizeOf(a, &size));
    EXPECT_EQ(size, 4u);
    CloseFile(a);
}

TEST_F(FileTest, PositionalReadsAndWrites)
{
    const std::string path = m_folder.Path("p.bin");
    FileHandle f = OpenFile(path.c_str(), kAccessReadWrite, kShareRead, FileCreation::CreateAlways,
                            kFileWriteThrough | kFileRandomAccess);
    ASSERT_NE(f, kInvalidFile);
    size_t n = 0;
    ASSERT_TRUE(WriteFileAt(f, "world", 5, 6, &n));
    ASSERT_TRUE(WriteFileAt(f, "hello ", 6, 0, &n));
    uint64_t size = 0;
    ASSERT_TRUE(GetFileSizeOf(f, &size));
    EXPECT_EQ(size, 11u);

    char buffer[32] = {};
    ASSERT_TRUE(ReadFileAt(f, buffer, sizeof buffer, 0, &n));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(std::string(buffer, n), "hello world");
    ASSERT_TRUE(ReadFileAt(f, buffer, 3, 8, &n));
    EXPECT_EQ(std::string(buffer, n), "rld");
    // At and beyond the end: success with nothing read.
    EXPECT_TRUE(ReadFileAt(f, buffer, 4, 11, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(ReadFileAt(f, buffer, 4, 1000, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(FlushFile(f));
    int64_t seconds = 0;
    EXPECT_TRUE(GetFileWriteTimeOf(f, &seconds));
    EXPECT_GT(seconds, 1600000000);
    EXPECT_TRUE(CloseFile(f));
}

TEST_F(FileTest, WrongHandleUseFails)
{
    const std::string path = Make("r.bin", "abc");
    char c = 0;
    size_t n = 0;
    EXPECT_FALSE(ReadFileAt(kInvalidFile, &c, 1, 0, &n));
    EXPECT_EQ(GetLastFileError(), kErrorInvalidHandle);
    FileHandle f = OpenFile(path.c_str(), kAccessRead, kShareRead, FileCreation::OpenExisting, 0);
    ASSERT_NE(f, kInvalidFile);
    EXPECT_FALSE(WriteFileAt(f, "x", 1, 0, &n));  // opened for reading only
    EXPECT_EQ(GetLastFileError(), kErrorAccessDenied);
    EXPECT_FALSE(ReadFileAt(f, nullptr, 1, 0, &n));
    EXPECT_EQ(GetLastFileError(), kErrorInvalidParameter);
    CloseFile(f);
}

TEST(FileErrorTest, ErrnoMapping)
{
    EXPECT_EQ(ErrorFromErrno(ENOENT), kErrorFileNotFound);
    EXPECT_EQ(ErrorFromErrno(EACCES), kErrorAccessDenied);
    EXPECT_EQ(ErrorFromErrno(ENOMEM), kErrorCommitmentLimit);
    EXPECT_EQ(ErrorFromErrno(ENOSPC), kErrorDiskFull);
    EXPECT_EQ(ErrorFromErrno(12345), kErrorGeneralFailure);
}

}  // namespace
}  // namespace host
