#include "platform/core/StringFormat.h"

#include "platform/core/ResultLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class StringFormatTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitializeResultLog(), kResultOk); }
    void TearDown() override { DestroyResultLog(); }
    static uint32_t Recorded() { return GetResultLog()->RecordCountOfSlot(0); }
    static bool TruncationRecorded()
    {
        char dump[ResultLog::kDumpSize];
        GetResultLog()->DumpAll(dump);
        return std::strstr(dump, "0x96000006") != nullptr;
    }
};

TEST_F(StringFormatTest, FormatStringCutsAndReportsWithSizeReturned)
{
    char buffer[8];
    EXPECT_EQ(FormatString(buffer, sizeof(buffer), "%s", "abcdefghijklmnopqrst"), 8);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_TRUE(TruncationRecorded());
}

TEST_F(StringFormatTest, FormatStringThatFitsReturnsLength)
{
    char buffer[16];
    EXPECT_EQ(FormatString(buffer, sizeof(buffer), "%d-%s", 42, "x"), 4);
    EXPECT_STREQ(buffer, "42-x");
    EXPECT_EQ(FormatString(buffer, 5, "%s", "abcd"), 4);  // exactly fits
    EXPECT_EQ(Recorded(), 0u);
}

TEST_F(StringFormatTest, FormatStringToFitReturnsWholeLength)
{
    char buffer[8];
    EXPECT_EQ(FormatStringToFit(buffer, sizeof(buffer), "%s", "abcdefghijklmnopqrst"), 20);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_TRUE(TruncationRecorded());
}

TEST_F(StringFormatTest, FixedSizeFormatsKeepToTheirBuffers)
{
    const std::string text(2000, 'x');
    char small[64];
    char middle[128];
    char large[1024];
    EXPECT_EQ(FormatStringToFit(small, "%s", text.c_str()), 2000);
    EXPECT_EQ(std::strlen(small), 63u);
    EXPECT_EQ(FormatStringToFit(middle, "%s", text.c_str()), 2000);
    EXPECT_EQ(std::strlen(middle), 127u);
    EXPECT_EQ(FormatStringToFit(large, "%s", text.c_str()), 2000);
    EXPECT_EQ(std::strlen(large), 1023u);
    EXPECT_TRUE(TruncationRecorded());
    EXPECT_EQ(FormatStringToFit(small, "%d-%s", 7, "ok"), 4);
    EXPECT_STREQ(small, "7-ok");
}

TEST_F(StringFormatTest, CopyStringRules)
{
    char buffer[8];
    const char* source = "abcdefghijkl";
    EXPECT_EQ(CopyString(buffer, sizeof(buffer), source, kCopyWhatFits), kResultOk);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(Recorded(), 0u);

    EXPECT_EQ(CopyString(buffer, sizeof(buffer), "abc", 3), kResultOk);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(CopyString(buffer, sizeof(buffer), "abcdefg", 7), kResultOk);
    EXPECT_EQ(Recorded(), 0u);

    EXPECT_EQ(CopyString(buffer, sizeof(buffer), source, std::strlen(source)), kResultTruncated);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_TRUE(TruncationRecorded());

    EXPECT_EQ(CopyString(buffer, sizeof(buffer), "abcdef", 2), kResultOk);
    EXPECT_STREQ(buffer, "ab");

    EXPECT_EQ(CopyString(buffer, sizeof(buffer), nullptr, 2), ResultCode(0xA0000000 | EINVAL));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(CopyString(nullptr, 4, "a", 1), ResultCode(0xA0000000 | EINVAL));
}

TEST_F(StringFormatTest, AppendStringRules)
{
    char buffer[8] = "abc";
    EXPECT_EQ(AppendString(buffer, sizeof(buffer), "de", 2), kResultOk);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(Recorded(), 0u);

    EXPECT_EQ(AppendString(buffer, sizeof(buffer), "fghij", 5), kResultTruncated);
    EXPECT_STREQ(buffer, "abcdefg");

    // A full destination changes nothing.
    EXPECT_EQ(AppendString(buffer, sizeof(buffer), "z", 1), kResultTruncated);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_TRUE(TruncationRecorded());

    char exact[4] = "ab";
    EXPECT_EQ(AppendString(exact, sizeof(exact), "c", 1), kResultOk);
    EXPECT_STREQ(exact, "abc");
}

TEST_F(StringFormatTest, CopyMemoryCheckedRules)
{
    unsigned char destination[4] = {9, 9, 9, 9};
    const unsigned char source[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(CopyMemoryChecked(destination, 4, source, 3), kResultOk);
    EXPECT_EQ(destination[2], 3);
    EXPECT_EQ(destination[3], 9);
    EXPECT_EQ(CopyMemoryChecked(destination, 4, source, 6), kResultTruncated);
    EXPECT_EQ(destination[3], 4);
    EXPECT_EQ(CopyMemoryChecked(destination, 4, nullptr, 2), ResultCode(0xA0000000 | EINVAL));
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(CopyMemoryChecked(nullptr, 4, source, 2), ResultCode(0xA0000000 | EINVAL));
    EXPECT_EQ(CopyMemoryChecked(destination, 4, nullptr, 0), kResultOk);
}

}  // namespace
