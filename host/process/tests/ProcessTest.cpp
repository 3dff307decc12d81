#include "host/process/Process.h"

#include <gtest/gtest.h>
#include <pwd.h>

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

TEST(ProcessTest, NamesAreTheSystemsAndTooSmallRoomIsRefused)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const struct {
        bool (*get)(char*, size_t);
        std::string expected;
    } cases[] = {{host::GetComputerName, host}, {host::GetUserName, user->pw_name}};
    for (const auto& c : cases) {
        char name[256];
        ASSERT_TRUE(c.get(name, sizeof(name)));
        EXPECT_EQ(std::string(name), c.expected);
        // Room for all but the terminating zero: refused, and the text is left empty.
        std::string cut(c.expected.size(), 'x');
        EXPECT_FALSE(c.get(cut.data(), cut.size()));
        EXPECT_EQ(cut[0], '\0');
        EXPECT_FALSE(c.get(nullptr, 16));
    }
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
