#include "host/process/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

TEST(ProcessTest, ExecutableFolderEndsInSlashAndHoldsTheTestBinary)
{
    char path[4096];
    char folder[4096];
    ASSERT_TRUE(host::GetExecutablePath(path, sizeof(path)));
    ASSERT_TRUE(host::GetExecutableFolder(folder, sizeof(folder)));
    const size_t length = std::strlen(folder);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(folder[length - 1], '/');
    EXPECT_EQ(std::string(path).rfind(folder, 0), 0u);
    EXPECT_NE(std::strstr(path, "host_process_tests"), nullptr);
}

TEST(ProcessTest, TooSmallBufferAnswersFalseWithEmptyText)
{
    char tiny[4] = "abc";
    EXPECT_FALSE(host::GetExecutableFolder(tiny, sizeof(tiny)));
    EXPECT_STREQ(tiny, "");
    EXPECT_FALSE(host::GetExecutableFolder(nullptr, 0));
}

TEST(ProcessTest, WorkingFolderRoundTrip)
{
    char before[4096];
    ASSERT_TRUE(host::GetWorkingFolder(before, sizeof(before)));
    char temp[] = "/tmp/torvale_process_XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    ASSERT_TRUE(host::SetWorkingFolder(temp));
    char now[4096];
    ASSERT_TRUE(host::GetWorkingFolder(now, sizeof(now)));
    EXPECT_STREQ(now, temp);
    EXPECT_FALSE(host::SetWorkingFolder("/nonexistent/torvale/folder"));
    ASSERT_TRUE(host::SetWorkingFolder(before));
    rmdir(temp);
}

TEST(ProcessTest, NamesAndOsVersionSetting)
{
    char name[256];
    EXPECT_TRUE(host::GetComputerName(name, sizeof(name)));
    EXPECT_TRUE(host::GetUserName(name, sizeof(name)));
    EXPECT_GT(std::strlen(name), 0u);

    const host::OsVersion original = host::GetOsVersion();
    EXPECT_EQ(original.kind, host::OsKind::kDesktop11);
    host::SetOsVersionAnswer({host::OsKind::kUnsupported, 6, 1, 7601});
    EXPECT_EQ(host::GetOsVersion().kind, host::OsKind::kUnsupported);
    EXPECT_EQ(host::GetOsVersion().build, 7601u);
    host::SetOsVersionAnswer(original);
}

}  // namespace

TEST(ExitStatusTest, FailingCodesNeverExitZero)
{
    struct {
        uint32_t code;
        int status;
    } const cases[] = {
        {0x00000000u, 0},    // a normal quit
        {0x00000001u, 1},    // a success code keeps its low byte
        {0x96080000u, 255},  // out of memory for a resource: low byte 0
        {0x96040004u, 4},    // the window step
        {0xA1000005u, 5},    // access denied
        {0xA1000000u, 255},
        {0xFFFFFFFFu, 255},  // -1
        {0x96000100u, 255},
        {0x80000000u, 255},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(host::ExitStatusOfResult(static_cast<int32_t>(entry.code)), entry.status) << std::hex << entry.code;
}
