#include "platform/core/StderrResultLogHost.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* LevelName(int32_t level)
{
    switch (level) {
    case kLevelInfo: return "info";
    case kLevelWarning: return "warning";
    default: return "error";
    }
}

// Levels outside 0..2 count as error.
int32_t NormalLevel(int32_t level)
{
    return level == kLevelInfo || level == kLevelWarning ? level : kLevelError;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == 0;
}

}  // namespace

StderrResultLogHost::StderrResultLogHost(int32_t lowestLevel, std::FILE* stream)
    : m_lowestLevel(NormalLevel(lowestLevel)), m_stream(stream)
{
}

void StderrResultLogHost::OnNewRecord(const ReportRecord& record, const char* messageText)
{
    int32_t level = kLevelError;
    if (std::strcmp(record.levelWord, "info MAROV:") == 0)
        level = kLevelInfo;
    else if (std::strcmp(record.levelWord, "warning MAROV:") == 0)
        level = kLevelWarning;
    if (level < m_lowestLevel)
        return;
    PrintResultLine(m_stream, level, record.code, messageText, record.context, record.detail);
}

int32_t ParseReportLevel(const char* text)
{
    if (text == nullptr)
        return kLevelError;
    if (std::strcmp(text, "info") == 0 || std::strcmp(text, "0") == 0)
        return kLevelInfo;
    if (std::strcmp(text, "warning") == 0 || std::strcmp(text, "1") == 0)
        return kLevelWarning;
    return kLevelError;
}

std::unique_ptr<ResultLogHost> MakeStderrResultLogHost()
{
    return std::make_unique<StderrResultLogHost>(ParseReportLevel(std::getenv("TORVALE_LOG_LEVEL")));
}

void PrintResultLine(std::FILE* stream, int32_t level, Result code, const char* messageText,
                     const char* context, const char* detail)
{
    // Formatted whole first: one write per line keeps lines of several threads apart. The
    // plain snprintf cannot report a cut into the log it is printing for.
    char line[1200];
    const int length = std::snprintf(line, sizeof(line), "torvale: %s 0x%08x \"%s\"%s%s%s%s\n", LevelName(NormalLevel(level)),
                  static_cast<uint32_t>(code), IsEmpty(messageText) ? "" : messageText,
                  IsEmpty(context) ? "" : " ", IsEmpty(context) ? "" : context, IsEmpty(detail) ? "" : " ",
                  IsEmpty(detail) ? "" : detail);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) >= sizeof(line))
        line[sizeof(line) - 2] = '\n';  // a cut line still ends its line
    std::FILE* out = stream != nullptr ? stream : stderr;
    std::fputs(line, out);
    std::fflush(out);
}
