#pragma once
// The program's result-log host: every new record at or above the chosen level becomes one
// line on stderr, so that a failure reaches the person running the program. The log's own
// de-duplication holds: a failure repeated every frame is printed once.
//
// Line: "torvale: <level> 0x<code> "<message text>" <context> <detail>" (context and detail
// left out when empty). The level is error unless "TORVALE_LOG_LEVEL" says "warning" or
// "info" (or 1, 0). Thread-safe: each line is written with one stdio call on a locked stream.
#include "platform/core/ResultLog.h"

#include <cstdio>
#include <memory>

class StderrResultLogHost final : public ResultLogHost {
public:
    // Prints records of `lowestLevel` and above on `stream` (stderr when null).
    explicit StderrResultLogHost(int32_t lowestLevel, std::FILE* stream = nullptr);

    void OnNewRecord(const ReportRecord& record, const char* messageText) override;

    int32_t LowestLevel() const { return m_lowestLevel; }

private:
    int32_t m_lowestLevel;
    std::FILE* m_stream;
};

// The lowest level to print from a setting's text: "info" or "0", "warning" or "1", anything
// else (or null) error.
int32_t ParseReportLevel(const char* text);

// The host the program installs: stderr, level from "TORVALE_LOG_LEVEL".
std::unique_ptr<ResultLogHost> MakeStderrResultLogHost();

// One line in the host's format, for failures met before the log exists or after it is gone.
void PrintResultLine(std::FILE* stream, int32_t level, Result code, const char* messageText,
                     const char* context, const char* detail);
