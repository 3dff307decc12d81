#include "platform/core/StderrResultLogHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A log whose host prints into a temporary file instead of stderr.
class StderrResultLogHostTest : public ::testing::Test {
protected:
    void Start(int32_t lowestLevel)
    {
        m_stream = std::tmpfile();
        ASSERT_NE(m_stream, nullptr);
        ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<StderrResultLogHost>(lowestLevel, m_stream)),
                  kResultOk);
    }
    void TearDown() override
    {
        DestroyResultLog();
        if (m_stream != nullptr)
            std::fclose(m_stream);
    }
    std::string Printed()
    {
        std::string text;
        std::rewind(m_stream);
        char buffer[512];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), m_stream)) > 0)
            text.append(buffer, count);
        return text;
    }

    std::FILE* m_stream = nullptr;
};

TEST_F(StderrResultLogHostTest, ErrorRecordIsOneLineWithLevelCodeMessageContextAndDetail)
{
    Start(kLevelError);
    ReportResultFormat("LoadPack", nullptr, ResultCode(0x96080003), kLevelError, "data/0001.pac");
    EXPECT_EQ(Printed(), "torvale: error 0x96080003 \"unknown errorcode.\" LoadPack data/0001.pac\n");
}

TEST_F(StderrResultLogHostTest, RepeatedFailureIsPrintedOnce)
{
    Start(kLevelError);
    for (int frame = 0; frame < 5; ++frame)
        ReportResult("", nullptr, ResultCode(0x96080000), kLevelError);
    EXPECT_EQ(Printed(), "torvale: error 0x96080000 \"unknown errorcode.\"\n");
}

struct LevelCase {
    int32_t lowestLevel;
    int32_t reportLevel;
    bool printed;
};

class StderrResultLogHostLevelTest : public StderrResultLogHostTest,
                                     public ::testing::WithParamInterface<LevelCase> {};

TEST_P(StderrResultLogHostLevelTest, PrintsAtOrAboveTheChosenLevel)
{
    Start(GetParam().lowestLevel);
    ReportResult("", nullptr, ResultCode(0x96050001), GetParam().reportLevel);
    EXPECT_EQ(!Printed().empty(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Levels, StderrResultLogHostLevelTest,
                         ::testing::Values(LevelCase{kLevelError, kLevelError, true},
                                           LevelCase{kLevelError, kLevelWarning, false},
                                           LevelCase{kLevelError, kLevelInfo, false},
                                           LevelCase{kLevelError, 7, true},  // unknown levels are errors
                                           LevelCase{kLevelWarning, kLevelWarning, true},
                                           LevelCase{kLevelWarning, kLevelInfo, false},
                                           LevelCase{kLevelInfo, kLevelInfo, true}));

TEST(ParseReportLevelTest, NamesAndNumbersChooseTheLevel)
{
    struct {
        const char* text;
        int32_t level;
    } const cases[] = {{nullptr, kLevelError}, {"", kLevelError},   {"error", kLevelError},
                       {"warning", kLevelWarning}, {"1", kLevelWarning}, {"info", kLevelInfo},
                       {"0", kLevelInfo},     {"verbose", kLevelError}};
    for (const auto& entry : cases)
        EXPECT_EQ(ParseReportLevel(entry.text), entry.level) << (entry.text ? entry.text : "(null)");
}

TEST(PrintResultLineTest, LineWithoutLogNamesTheFailure)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    PrintResultLine(stream, kLevelError, -1, "the memory system could not start", "", "");
    std::rewind(stream);
    char buffer[256] = {};
    ASSERT_NE(std::fgets(buffer, sizeof(buffer), stream), nullptr);
    std::fclose(stream);
    EXPECT_STREQ(buffer, "torvale: error 0xffffffff \"the memory system could not start\"\n");
}

}  // namespace
