#include "data/path/FileHelpers.h"
#include "host/file/FileError.h"
#include "host/file/FileSystem.h"
#include "host/file/tests/TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(FileHelpersTest, DeleteRetriesWhileTheFileIsHeld)
{
    host::test::TempFolder folder;
    const std::string path = folder.Path("held.bin");
    host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessWrite, host::kShareRead,
                                        host::FileCreation::CreateAlways, 0);
    ASSERT_NE(f, host::kInvalidFile);
    // Held for 600 ms: the attempts at 0, 250 and 500 ms are refused, the one at 750 ms succeeds
    // (on a busy machine the release may slip past it, and the one at 1000 ms succeeds).
    std::thread holder([f] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        host::CloseFile(f);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(DeleteFileUtf8(path.c_str()));
    const auto waited = std::chrono::steady_clock::now() - start;
    holder.join();
    EXPECT_GE(waited, std::chrono::milliseconds(700));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_EQ(GetFileAttributesUtf8(path.c_str()), host::kInvalidAttributes);
}

TEST(FileHelpersTest, OpenGivesUpAfterFiveSharingViolations)
{
    SetFileRetryDelayMilliseconds(1);
    host::test::TempFolder folder;
    const std::string path = folder.Path("x.bin");
    host::FileHandle f = host::OpenFile(path.c_str(), host::kAccessWrite, host::kShareNone,
                                        host::FileCreation::CreateAlways, 0);
    EXPECT_EQ(OpenFileUtf8(path.c_str(), host::kAccessRead, host::FileCreation::OpenExisting, 0), host::kInvalidFile);
    EXPECT_EQ(host::GetLastFileError(), host::kErrorSharingViolation);
    host::CloseFile(f);
    f = OpenFileUtf8(path.c_str(), host::kAccessRead, host::FileCreation::OpenExisting, 0);
    EXPECT_NE(f, host::kInvalidFile);
    host::CloseFile(f);
    EXPECT_FALSE(DeleteFileUtf8(folder.Path("missing").c_str()));  // not retried: not found
    EXPECT_EQ(host::GetLastFileError(), host::kErrorFileNotFound);
    SetFileRetryDelayMilliseconds(250);
}

TEST(FileHelpersTest, FourDigitSuffix)
{
    char out[96];
    const std::string templateText = "chara/map/pack/timeline/m000001/slot_x" "0000.pac";
    ASSERT_EQ(templateText.find("0000.pac"), 38u);
    WriteFourDigitSuffix(templateText.c_str(), 42, out);
    EXPECT_STREQ(out + 38, "0042.pac");
    WriteFourDigitSuffix(templateText.c_str(), 0x10000 + 7, out);
    EXPECT_EQ(std::string(out + 38, 4), "0007");
}

}  // namespace
