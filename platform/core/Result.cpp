#include "platform/core/Result.h"

Result ReportResult(const char*, const void*, Result code, int32_t)
{
    return code;
}
