#include "platform/core/ReportText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ReportTextTest, LinesFollowEachOtherWithNewlines)
{
    ReportText report;
    EXPECT_EQ(report.AppendFormat("Scene : %s (%s @%u)", "-", "-", 0u), kResultOk);
    EXPECT_EQ(report.AppendFormat("MainQuestSequence: %u", 12u), kResultOk);
    EXPECT_STREQ(report.text, "Scene : - (- @0)\nMainQuestSequence: 12\n");
    EXPECT_EQ(report.length, std::strlen(report.text));
    report.newline = false;
    report.AppendFormat("x");
    EXPECT_EQ(std::string(report.text).back(), 'x');
}

TEST(ReportTextTest, NearlyFullAreaCutsOrDropsLines)
{
    struct Case {
        uint32_t left;            // characters left before the line
        uint32_t expectedLength;  // used length afterwards
        const char* tail;         // what the text ends with
    } cases[] = {
        {2, ReportText::kCapacity - 2, "ab"},  // dropped silently
        {3, ReportText::kCapacity - 1, "abXY"},  // keeps two characters, no newline
        {6, ReportText::kCapacity - 2, "abXYZ\n"},  // fits with its newline
    };
    // The same rules for a formatted line and for a line formatted by the caller.
    for (const bool formatted : {true, false})
    for (const Case& c : cases) {
        ReportText report;
        std::memset(report.text, 'a', ReportText::kCapacity);
        report.length = ReportText::kCapacity - c.left;
        report.text[report.length - 1] = 'b';
        report.text[report.length] = '\0';
        if (formatted)
            EXPECT_EQ(report.AppendFormat("XYZ"), kResultOk) << c.left;
        else
            report.AppendLine("XYZ", 3);
        EXPECT_EQ(report.length, c.expectedLength) << c.left;
        EXPECT_EQ(report.text[report.length], '\0');
        const std::string text(report.text);
        EXPECT_EQ(text.size(), report.length);
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.tail)), c.tail) << c.left;
    }
}

}  // namespace
