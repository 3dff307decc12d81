#include "host/file/File.h"
#include "host/file/FileError.h"
#include "host/file/FileFaults.h"
#include "host/file/FileSystem.h"
#include "host/file/tests/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace host {
namespace {

class FileFaultsTest : public ::testing::Test {
protected:
    void TearDown() override { ClearFileFaults(); }

    FileHandle Create(const std::string& name)
    {
        return OpenFile(m_folder.Path(name).c_str(), kAccessReadWrite, kShareNone, FileCreation::CreateAlways, 0);
    }
    uint64_t SizeOf(FileHandle file)
    {
        uint64_t size = ~0ull;
        GetFileSizeOf(file, &size);
        return size;
    }

    test::TempFolder m_folder;
};

TEST_F(FileFaultsTest, TheNthWriteFailsHalfWrittenAndOnlyOnce)
{
    const FileHandle f = Create("w.bin");
    ASSERT_NE(f, kInvalidFile);
    const std::string bytes(100, 'x');
    FailNthFileOperation(FileFaultPoint::Write, 3, kErrorDiskFull);
    size_t written = 0;
    EXPECT_TRUE(WriteFileAt(f, bytes.data(), bytes.size(), 0, &written));
    EXPECT_TRUE(WriteFileAt(f, bytes.data(), bytes.size(), 100, &written));
    EXPECT_FALSE(WriteFileAt(f, bytes.data(), bytes.size(), 200, &written));
    EXPECT_EQ(GetLastFileError(), kErrorDiskFull);
    EXPECT_EQ(written, 50u);
    EXPECT_EQ(SizeOf(f), 250u);
    EXPECT_TRUE(WriteFileAt(f, bytes.data(), bytes.size(), 250, &written));  // used up
    EXPECT_EQ(SizeOf(f), 350u);
    CloseFile(f);
}

TEST_F(FileFaultsTest, EachPointFailsWithItsErrorAndLeavesTheOthersAlone)
{
    const FileHandle f = Create("a.bin");
    ASSERT_NE(f, kInvalidFile);
    ASSERT_TRUE(WriteFileAt(f, "abc", 3, 0, nullptr));
    const std::string a = m_folder.Path("a.bin"), b = m_folder.Path("b.bin"), c = m_folder.Path("c.bin");

    FailNthFileOperation(FileFaultPoint::Flush, 1, kErrorWriteFault);
    EXPECT_TRUE(WriteFileAt(f, "d", 1, 3, nullptr));
    EXPECT_FALSE(FlushFile(f));
    EXPECT_EQ(GetLastFileError(), kErrorWriteFault);
    EXPECT_TRUE(FlushFile(f));
    CloseFile(f);

    FailNthFileOperation(FileFaultPoint::Copy, 2, kErrorAccessDenied);
    EXPECT_TRUE(CopyPath(a.c_str(), b.c_str(), false));
    EXPECT_FALSE(CopyPath(a.c_str(), c.c_str(), false));
    EXPECT_EQ(GetLastFileError(), kErrorAccessDenied);
    EXPECT_EQ(GetPathAttributes(c.c_str()), kInvalidAttributes);  // the target is never touched

    FailNthFileOperation(FileFaultPoint::Move, 1, kErrorSharingViolation);
    EXPECT_FALSE(MovePath(b.c_str(), c.c_str(), true));
    EXPECT_EQ(GetLastFileError(), kErrorSharingViolation);
    EXPECT_NE(GetPathAttributes(b.c_str()), kInvalidAttributes);  // nothing renamed
    EXPECT_TRUE(MovePath(b.c_str(), c.c_str(), true));
}

TEST_F(FileFaultsTest, ClearingAndDisarmingStopAnArmedFault)
{
    const FileHandle f = Create("c.bin");
    ASSERT_NE(f, kInvalidFile);
    FailNthFileOperation(FileFaultPoint::Flush, 1, kErrorWriteFault);
    FailNthFileOperation(FileFaultPoint::Flush, 0, kErrorWriteFault);
    EXPECT_TRUE(FlushFile(f));
    FailNthFileOperation(FileFaultPoint::Write, 1, kErrorDiskFull);
    ClearFileFaults();
    EXPECT_TRUE(WriteFileAt(f, "abcd", 4, 0, nullptr));
    CloseFile(f);
}

}  // namespace
}  // namespace host
