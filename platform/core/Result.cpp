#include "platform/core/Result.h"

#include "platform/core/ResultLog.h"
#include "platform/core/StringFormat.h"

#include <cstdarg>

Result ReportResult(const char* context, const void*, Result code, int32_t level)
{
    if (ResultLog* log = GetResultLog())
        log->Write(context, code, level, nullptr);
    return code;
}

Result ReportResultFormat(const char* context, const void* reserved, Result code, int32_t level,
                          const char* format, ...)
{
    if (format == nullptr)
        return ReportResult(context, reserved, code, level);
    ResultLog* log = GetResultLog();
    if (log == nullptr)
        return code;
    char detail[1024];
    va_list arguments;
    va_start(arguments, format);
    FormatStringV(detail, sizeof(detail), format, arguments);
    va_end(arguments);
    log->Write(context, code, level, detail);
    return code;
}

Result ReportCrtError(int32_t error)
{
    const Result code = static_cast<Result>(static_cast<uint32_t>(error) | 0xA0000000u);
    return ReportResult("", nullptr, code, kLevelError);
}

Result ReportSystemError(uint32_t error)
{
    if (error == kSystemErrorNoMoreFiles)
        return static_cast<Result>(error);
    const Result code = static_cast<Result>(error | 0xA1000000u);
    return ReportResult("", nullptr, code, kLevelError);
}

Result GetFirstRecordedResult()
{
    const ResultLog* log = GetResultLog();
    return log != nullptr ? log->FirstResultOfCallingThread() : 0;
}
