#include "platform/core/ResultLog.h"

#include "platform/core/StringFormat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every call of the report hooks.
class RecordingHost : public ResultLogHost {
public:
    struct Call {
        Result code;
        std::string levelWord;
        std::string message;
    };
    explicit RecordingHost(std::vector<Call>* calls, bool* attached) : m_calls(calls), m_attached(attached) {}
    void OnAttach() override { *m_attached = true; }
    void AfterReport(const ReportRecord& record, const char* message) override
    {
        m_calls->push_back({record.code, record.levelWord, message});
    }

private:
    std::vector<Call>* m_calls;
    bool* m_attached;
};

class ResultLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<RecordingHost>(&m_calls, &m_attached)), kResultOk);
        m_log = GetResultLog();
    }
    void TearDown() override { DestroyResultLog(); }

    std::string MessageOf(Result code)
    {
        ReportRecord record;
        record.code = code;
        char text[ResultLog::kMessageSize];
        m_log->GetMessageText(record, text);
        return text;
    }

    std::vector<RecordingHost::Call> m_calls;
    bool m_attached = false;
    ResultLog* m_log = nullptr;
};

TEST_F(ResultLogTest, RepeatedReportIsRecordedOnceButHooksSeeEveryReport)
{
    EXPECT_TRUE(m_attached);
    for (int frame = 0; frame < 100; ++frame)
        ReportResult("", nullptr, ResultCode(0x96080001), kLevelError);
    EXPECT_EQ(m_log->RecordCountOfSlot(0), 1u);
    EXPECT_EQ(m_calls.size(), 100u);
    // The level word is not part of the line: an info report of the same code is the same.
    ReportResult("", nullptr, ResultCode(0x96080001), kLevelInfo);
    EXPECT_EQ(m_log->RecordCountOfSlot(0), 1u);
    char dump[ResultLog::kDumpSize];
    m_log->DumpAll(dump);
    EXPECT_NE(std::strstr(dump, "error MAROV: 0x96080001"), nullptr);
    EXPECT_EQ(std::strstr(dump, "info MAROV:"), nullptr);
}

TEST_F(ResultLogTest, SlotHoldsAtMost128Records)
{
    for (uint32_t i = 0; i < 129; ++i)
        EXPECT_EQ(ReportResult("", nullptr, ResultCode(0x96080000 + i), kLevelError), ResultCode(0x96080000 + i));
    EXPECT_EQ(m_log->RecordCountOfSlot(0), 128u);
    EXPECT_EQ(m_calls.size(), 129u);
}

TEST_F(ResultLogTest, LevelWords)
{
    ReportResult("", nullptr, -1, 0);
    ReportResult("", nullptr, -2, 1);
    ReportResult("", nullptr, -3, 2);
    ReportResult("", nullptr, -4, 7);
    ASSERT_EQ(m_calls.size(), 4u);
    EXPECT_EQ(m_calls[0].levelWord, "info MAROV:");
    EXPECT_EQ(m_calls[1].levelWord, "warning MAROV:");
    EXPECT_EQ(m_calls[2].levelWord, "error MAROV:");
    EXPECT_EQ(m_calls[3].levelWord, "error MAROV:");
}

TEST_F(ResultLogTest, MessageTexts)
{
    EXPECT_EQ(MessageOf(0), "OK");
    EXPECT_EQ(MessageOf(17), "OK");
    EXPECT_EQ(MessageOf(ResultCode(0x96040006)), "unknown errorcode.");
    EXPECT_EQ(MessageOf(ResultCode(0x96FF0001)), "unknown errorcode.");  // module 255 is not valid
    EXPECT_EQ(MessageOf(ResultCode(0xA0000002)), std::string(std::strerror(2)));
    EXPECT_EQ(MessageOf(ResultCode(0xA1FFFFF0)), "no error.");
    EXPECT_EQ(MessageOf(ResultCode(0xA1000002)), "file not found");
    EXPECT_EQ(MessageOf(ResultCode(0x80070005)), "access refused");  // a wrapped system error
    EXPECT_EQ(MessageOf(ResultCode(0x80004005)), "HRESULT errorcode.");
    EXPECT_EQ(MessageOf(ResultCode(0xC00D36B4)), "Windows Media Foundation errorcode.");
    EXPECT_EQ(MessageOf(ResultCode(0x8092000A)), "HRESULT errorcode.");
    EXPECT_EQ(MessageOf(ResultCode(0xB0000001)), "unknown errorcode.");

    static const char* const kAppTexts[] = {"zero", nullptr, "two"};
    m_log->SetModuleMessages(0x04, kAppTexts, 3);
    EXPECT_EQ(MessageOf(ResultCode(0x96040000)), "zero");
    EXPECT_EQ(MessageOf(ResultCode(0x96040001)), "unknown errorcode.");
    EXPECT_EQ(MessageOf(ResultCode(0x96040003)), "unknown errorcode.");

    static const ResultMessage kPadTexts[] = {{"pad lost", ResultCode(0x8092000A)}};
    ASSERT_TRUE(m_log->RegisterMessageTable(kPadTexts, 1));
    EXPECT_EQ(MessageOf(ResultCode(0x8092000A)), "pad lost");
}

TEST_F(ResultLogTest, TruncationWhileFormattingReentersTheSlotOnTheSameThread)
{
    // A message text long enough that the line no longer fits in 1024 bytes: formatting the
    // line under the slot's lock reports the cut, which writes the same slot again.
    static std::string longText(1100, 'm');
    static const char* const kTexts[] = {longText.c_str()};
    m_log->SetModuleMessages(0x0d, kTexts, 1);
    EXPECT_EQ(ReportResult("", nullptr, ResultCode(0x960d0000), kLevelError), ResultCode(0x960d0000));
    EXPECT_EQ(m_log->RecordCountOfSlot(0), 2u);
}

TEST_F(ResultLogTest, ExitResultPrefersMainThreadFailure)
{
    EXPECT_EQ(m_log->PickExitResult(), 0);
    std::thread([] { ReportResult("", nullptr, ResultCode(0x96050003), kLevelError); }).join();
    EXPECT_EQ(m_log->PickExitResult(), ResultCode(0x96050003));
    ReportResult("", nullptr, 5, kLevelInfo);  // a success code on the main thread
    EXPECT_EQ(m_log->PickExitResult(), 5);
    ReportResult("", nullptr, ResultCode(0x96040004), kLevelError);
    // Slot 0 now holds two records; the one with the lower line hash decides.
    EXPECT_EQ(m_log->PickExitResult(), m_log->FirstResultOfSlot(0));
}

TEST_F(ResultLogTest, DumpReplacesBackslashesAndSkipsLinesThatDoNotFit)
{
    ReportResultFormat("", nullptr, -10, kLevelError, "C:\\dir\\file");
    std::string big(200, 'b');
    for (int i = 0; i < 40; ++i)
        ReportResultFormat("", nullptr, -100 - i, kLevelError, "%s", big.c_str());
    char dump[ResultLog::kDumpSize];
    m_log->DumpAll(dump);
    EXPECT_LT(std::strlen(dump), ResultLog::kDumpSize);
    EXPECT_EQ(std::strchr(dump, '\\'), nullptr);
    EXPECT_NE(std::strstr(dump, "C:/dir/file"), nullptr);
}

TEST_F(ResultLogTest, LineHashIsFnv1MultiplyFirst)
{
    EXPECT_EQ(HashReportLine(""), 0x811C9DC5u);
    // FNV-1 of "a": (0x811C9DC5 * 16777619) ^ 'a'
    EXPECT_EQ(HashReportLine("a"), static_cast<uint32_t>(0x811C9DC5u * 16777619u) ^ 0x61u);
    EXPECT_EQ(HashReportLine("a"), 0x050C5D7Eu);
}

// Hands out the last slot first, so the second thread finds none free.
class LastSlotHost : public ResultLogHost {
public:
    explicit LastSlotHost(int* afterReports) : m_afterReports(afterReports) {}
    uint32_t NextThreadSlot(std::atomic<uint32_t>& counter) override
    {
        return counter.fetch_add(1) + ResultLog::kSlotCount - 1;
    }
    void AfterReport(const ReportRecord&, const char*) override { ++*m_afterReports; }

private:
    int* m_afterReports;
};

TEST(ResultLogSlotsTest, ThreadsBeyondTheLastSlotLoseTheirReportsSilently)
{
    int afterReports = 0;
    ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<LastSlotHost>(&afterReports)), kResultOk);
    ReportResult("", nullptr, ResultCode(0x96040002), kLevelError);
    EXPECT_EQ(GetResultLog()->RecordCountOfSlot(ResultLog::kSlotCount - 1), 1u);
    Result returned = 0;
    std::thread([&] {
        returned = ReportResult("", nullptr, ResultCode(0x96040003), kLevelError);
        EXPECT_EQ(GetFirstRecordedResult(), 0);
    }).join();
    EXPECT_EQ(returned, ResultCode(0x96040003));
    EXPECT_EQ(afterReports, 1);  // no hook runs for a dropped report
    EXPECT_EQ(GetResultLog()->PickExitResult(), ResultCode(0x96040002));
    DestroyResultLog();

    // Attaching fails once the slots are used up.
    ASSERT_EQ(InitializeResultLogWithHost(std::make_unique<LastSlotHost>(&afterReports)), kResultOk);
    std::thread([&] { EXPECT_FALSE(GetResultLog()->AttachCallingThread()); }).join();
    DestroyResultLog();
}

}  // namespace

namespace {

TEST(ResultLogHostTest, ConvertsLegacyTextToUtf8)
{
    ResultLogHost host;
    char out[32];
    EXPECT_TRUE(host.ConvertLegacyText(out, sizeof(out), "\x83\x65\x83\x58\x83\x67"));  // "テスト"
    EXPECT_STREQ(out, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    EXPECT_FALSE(host.ConvertLegacyText(out, 4, "\x83\x65\x83\x58"));
    EXPECT_STREQ(out, "");
}

}  // namespace
