#include "host/locale/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConversionTest, ShiftJisBecomesUtf8)
{
    // "日本" in code page 932, then ASCII.
    const char text[] = "\x93\xFA\x96\x7B abc";
    char out[64];
    const int64_t length = host::ConvertCodePageToUtf8(932, text, out, sizeof(out));
    EXPECT_EQ(std::string(out), "\xE6\x97\xA5\xE6\x9C\xAC abc");
    EXPECT_EQ(length, 10);
}

TEST(TextConversionTest, RefusalsLeaveAnEmptyText)
{
    char out[4] = "xyz";
    EXPECT_EQ(host::ConvertCodePageToUtf8(932, "\x93\xFA\x96\x7B", out, sizeof(out)), -1) << "6 bytes do not fit";
    EXPECT_STREQ(out, "");
    char big[16] = "xyz";
    EXPECT_EQ(host::ConvertCodePageToUtf8(932, "\x81", big, sizeof(big)), -1) << "a cut lead byte";
    EXPECT_STREQ(big, "");
    EXPECT_EQ(host::ConvertCodePageToUtf8(99999, "abc", big, sizeof(big)), -1);
    EXPECT_EQ(host::ConvertCodePageToUtf8(932, "abcdef", big, sizeof(big), 3), -1) << "more wide units than allowed";
}

}  // namespace
