#include "platform/core/Utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Utf8Test, DecodeSequencesAndMalformedInput)
{
    struct Case {
        const char* text;
        uint32_t codePoint;
        size_t advance;
    };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE3\x81\x82", 0x3042, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\xC3" "A", '?', 1},     // missing continuation byte
        {"\x80", '?', 1},         // stray continuation byte
        {"\xFE", '?', 1},         // no such lead byte
        {"\xE3\x81", '?', 1},     // cut short by the terminator
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        uint32_t cp = 12345;
        const char* next = DecodeUtf8(c.text, &cp);
        EXPECT_EQ(cp, c.codePoint) << c.text;
        EXPECT_EQ(static_cast<size_t>(next - c.text), c.advance) << c.text;
    }
}

TEST(Utf8Test, EncodeLengthsAndRoom)
{
    char buffer[8];
    const std::pair<uint32_t, size_t> cases[] = {
        {0x41, 1}, {0x7FF, 2}, {0xFFFF, 3}, {0x1FFFFF, 4}, {0x3FFFFFF, 5}, {0x7FFFFFFF, 6}, {0x80000000u, 0}};
    for (const auto& [cp, length] : cases) {
        EXPECT_EQ(EncodeUtf8(buffer, sizeof buffer, cp), length);
        if (length > 0) {
            uint32_t back = 0;
            buffer[length] = '\0';
            EXPECT_EQ(DecodeUtf8(buffer, &back), buffer + length);
            EXPECT_EQ(back, cp);
            EXPECT_EQ(EncodeUtf8(buffer, length - 1, cp), 0u);  // one byte short
        }
    }
}

TEST(Utf8Test, WideConversionStopsAtCapacity)
{
    const char* text = "a\xF0\x9F\x98\x80";  // 'a' then a supplementary-plane character
    char16_t wide[8];
    EXPECT_EQ(Utf8ToWide(text, wide, 2), 1u);
    EXPECT_EQ(std::u16string(wide), u"a");
    EXPECT_EQ(Utf8ToWide(text, wide, 3), 2u);
    EXPECT_EQ(std::u16string(wide), u"a?");
    EXPECT_EQ(Utf8ToWide(text, wide, 4), 3u);
    EXPECT_EQ(std::u16string(wide), u"a\U0001F600");
    EXPECT_EQ(Utf8ToWide("\xFC\x84\x80\x80\x80\x80", wide, 8), 1u);  // beyond 0x10FFFF
    EXPECT_EQ(wide[0], u'?');

    char narrow[16];
    EXPECT_EQ(WideToUtf8(u"\u3042b", narrow, 4), 3u);  // the 'b' does not fit with the terminator
    EXPECT_EQ(std::string(narrow), "\xE3\x81\x82");
    EXPECT_EQ(WideToUtf8(u"\U0001F600", narrow, sizeof narrow), 4u);
    EXPECT_EQ(std::string(narrow), "\xF0\x9F\x98\x80");
    const char16_t lone[] = {0xD800, u'x', 0};
    EXPECT_EQ(WideToUtf8(lone, narrow, sizeof narrow), 4u);
    EXPECT_EQ(std::string(narrow), "\xED\xA0\x80x");
    narrow[0] = 'z';
    EXPECT_EQ(WideToUtf8(u"abc", narrow, 0), 0u);
    EXPECT_EQ(narrow[0], 'z');
}

}  // namespace
