#include "platform/core/TextLiterals.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(TextLiteralsTest, Comparisons)
{
    EXPECT_EQ(CompareText("abc", "abd", 2), 0);
    EXPECT_LT(CompareText("abc", "abd", 3), 0);
    EXPECT_EQ(CompareText("ab", "ab", 10), 0);  // stops after the shared NUL
    EXPECT_GT(CompareText("a", "\xE3", 1), 0);  // bytes compare as signed
    EXPECT_EQ(CompareTextNoCase("Data/File.PAC", "data/file.pac"), 0);
    EXPECT_NE(CompareTextNoCase("\xC3\x89", "\xC3\xA9"), 0);  // only ASCII folds
}

TEST(TextLiteralsTest, BoolAndIntegerLiterals)
{
    const std::pair<const char*, int> bools[] = {
        {"1", 1}, {"0", 0}, {"True", 1}, {"TRUE", 1}, {"false", 0}, {"FALSE", 0}, {"tRue", -1}, {"yes", -1}, {"", -1}};
    for (const auto& [text, expected] : bools) {
        bool v = false;
        EXPECT_EQ(ParseBoolLiteral(text, std::strlen(text), &v), expected >= 0) << text;
        if (expected >= 0) {
            EXPECT_EQ(v, expected == 1) << text;
        }
    }
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case ints[] = {
        {"0", true, 0},       {"42", true, 42},     {"-17", true, -17},   {"+5", true, 5},
        {"010", true, 8},     {"-0x1A", true, -26}, {"0XfF", true, 255},  {"0x", false, 0},
        {"08", false, 0},     {"-", false, 0},      {"", false, 0},       {"12a", false, 0},
        {"4294967295", true, -1},  // accumulated in 32 bits
    };
    for (const Case& c : ints) {
        int32_t v = 999;
        EXPECT_EQ(ParseIntegerLiteral(c.text, std::strlen(c.text), &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 999) << c.text;
    }
    int32_t v = 999;
    EXPECT_FALSE(ParseDecimalInteger("010", 3, &v));
    EXPECT_TRUE(ParseDecimalInteger("1234", 2, &v));  // only the given length counts
    EXPECT_EQ(v, 12);
}

TEST(TextLiteralsTest, FloatLiterals)
{
    const std::pair<const char*, float> good[] = {{"1.5", 1.5f},   {".5", 0.5f},      {"1.", 1.0f},
                                                  {"2e3", 2000.0f}, {"2.5e-1f", 0.25f}, {"12F", 12.0f},
                                                  {"-3.25", -3.25f}, {"+7E+1", 70.0f}};
    for (const auto& [text, expected] : good) {
        float v = 0;
        EXPECT_TRUE(ParseFloatLiteral(text, std::strlen(text), &v)) << text;
        EXPECT_FLOAT_EQ(v, expected) << text;
    }
    for (const char* text : {".", "e5", "1e", "1e+", "1.5fx", "-", "f", "1ff", "--1", ""}) {
        float v = 99.0f;
        EXPECT_FALSE(ParseFloatLiteral(text, std::strlen(text), &v)) << text;
        EXPECT_EQ(v, 99.0f);
    }
}

TEST(TextLiteralsTest, FloatExponentsBeyondRangeSaturate)
{
    // Exponents with more digits than 32 bits hold: too large is infinite, too small is zero,
    // never a wrapped exponent of the other sign.
    const std::pair<const char*, float> cases[] = {{"1e3000000000", INFINITY},
                                                   {"-1e44444444444444444444", -INFINITY},
                                                   {"1e-3000000000", 0.0f},
                                                   {".4e-44444444444444421", 0.0f},
                                                   {"0e99", 0.0f},
                                                   {"0.0e3000000000", 0.0f}};
    for (const auto& [text, expected] : cases) {
        float v = 99.0f;
        EXPECT_TRUE(ParseFloatLiteral(text, std::strlen(text), &v)) << text;
        EXPECT_EQ(v, expected) << text;
    }
}

TEST(TextLiteralsTest, GroupedIntegers)
{
    char buffer[kGroupedIntegerBufferSize];
    struct Case {
        int64_t value;
        uint32_t group;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {1234567, 3, ",", "1,234,567"}, {-1000, 3, ",", "-1,000"}, {1234567, 0, ",", "1234567"},
        {0, 3, ",", "0"},               {999, 3, ",", "999"},      {123456, 2, " ' ", "12 ' 34 ' 56"},
        {INT64_MIN, 3, ".", "-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) {
        const size_t n = FormatGroupedInteger(buffer, c.value, c.group, c.separator);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(n, std::strlen(c.text));
    }
    std::string longSeparator(600, '#');
    EXPECT_EQ(FormatGroupedInteger(buffer, 123456789, 1, longSeparator.c_str()), kGroupedIntegerBufferSize - 1);
}

}  // namespace
