#include "platform/core/Result.h"

#include "platform/core/ResultLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

TEST(ResultTest, SignDecidesSuccess)
{
    EXPECT_TRUE(Succeeded(kResultOk));
    EXPECT_TRUE(Succeeded(18));
    EXPECT_TRUE(Failed(ResultCode(0x96040007)));
    EXPECT_EQ(ReportResult("", nullptr, ResultCode(0x96000006), kLevelError), ResultCode(0x96000006));
}

TEST(ResultTest, WithoutLogReportsOnlyReturnCodes)
{
    ASSERT_EQ(GetResultLog(), nullptr);
    EXPECT_EQ(ReportSystemError(5), ResultCode(0xA1000005));
    EXPECT_EQ(ReportCrtError(2), ResultCode(0xA0000002));
    EXPECT_EQ(ReportResultFormat("", nullptr, ResultCode(0x96040002), kLevelError, "%d", 3),
              ResultCode(0x96040002));
    EXPECT_EQ(GetFirstRecordedResult(), 0);
}

class ResultReportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitializeResultLog(), kResultOk); }
    void TearDown() override { DestroyResultLog(); }
    static uint32_t MainCount() { return GetResultLog()->RecordCountOfSlot(0); }
};

TEST_F(ResultReportTest, SystemErrorRules)
{
    EXPECT_EQ(ReportSystemError(18), 18);
    EXPECT_EQ(MainCount(), 0u);
    EXPECT_EQ(ReportSystemError(0), ResultCode(0xA1000000));
    EXPECT_EQ(MainCount(), 1u);
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0xA1000000));
}

TEST_F(ResultReportTest, SecondLogIsRefused)
{
    EXPECT_EQ(InitializeResultLog(), ResultCode(0x96000000));
}

TEST_F(ResultReportTest, FormattedDetailIsKeptAndLongDetailReportsItsCut)
{
    EXPECT_EQ(ReportResultFormat("", nullptr, ResultCode(0x96050001), kLevelWarning, "file %s", "a.pac"),
              ResultCode(0x96050001));
    EXPECT_EQ(MainCount(), 1u);

    std::string longText(2000, 'x');
    ReportResultFormat("", nullptr, ResultCode(0x96050002), kLevelError, "%s", longText.c_str());
    // The cut detail is reported first, then the report itself is recorded.
    EXPECT_EQ(MainCount(), 3u);
    char dump[ResultLog::kDumpSize];
    GetResultLog()->DumpAll(dump);
    EXPECT_NE(std::strstr(dump, "warning MAROV: 0x96050001 \"unknown errorcode.\" file a.pac"), nullptr);
    EXPECT_NE(std::strstr(dump, "error MAROV: 0x96000006"), nullptr);
}

TEST_F(ResultReportTest, ThreadsWriteTheirOwnSlots)
{
    ReportResult("", nullptr, ResultCode(0x96040004), kLevelError);
    Result seenOnThread = 1;
    std::thread worker([&] {
        EXPECT_EQ(GetFirstRecordedResult(), 0);
        ReportResult("", nullptr, ResultCode(0x96020003), kLevelError);
        seenOnThread = GetFirstRecordedResult();
    });
    worker.join();
    EXPECT_EQ(seenOnThread, ResultCode(0x96020003));
    EXPECT_EQ(GetFirstRecordedResult(), ResultCode(0x96040004));
    EXPECT_EQ(GetResultLog()->RecordCountOfSlot(1), 1u);
}

}  // namespace
