#include "platform/core/StringFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int32_t FormatStringV(char* buffer, size_t size, const char* format, va_list arguments)
{
    if (buffer == nullptr || format == nullptr || size == 0) {
        if (buffer != nullptr && size != 0)
            buffer[0] = 0;
        return ReportCrtError(EINVAL);
    }
    const int length = vsnprintf(buffer, size, format, arguments);
    if (length < 0) {
        buffer[0] = 0;
        return ReportCrtError(EINVAL);
    }
    if (static_cast<size_t>(length) >= size) {
        ReportResult("", nullptr, kResultTruncated, kLevelError);
        return static_cast<int32_t>(size);
    }
    return length;
}

int32_t FormatString(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int32_t result = FormatStringV(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

int32_t FormatStringToFitV(char* buffer, size_t size, const char* format, va_list arguments)
{
    const int length = vsnprintf(buffer, size, format, arguments);
    if (length < 0)
        return ReportCrtError(-1);
    if (size == 0 || static_cast<size_t>(length) > size - 1)
        ReportResult("", nullptr, kResultTruncated, kLevelError);
    return length;
}

int32_t FormatStringToFit(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int32_t result = FormatStringToFitV(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

Result CopyString(char* destination, size_t size, const char* source, size_t count)
{
    if (destination == nullptr || size == 0)
        return ReportCrtError(EINVAL);
    if (source == nullptr) {
        destination[0] = 0;
        return ReportCrtError(EINVAL);
    }
    size_t limit = size - 1;
    if (count < limit)
        limit = count;
    const size_t length = strnlen(source, limit);
    std::memcpy(destination, source, length);
    destination[length] = 0;
    if (count != kCopyWhatFits && count >= size)
        return ReportResult("", nullptr, kResultTruncated, kLevelError);
    return kResultOk;
}

Result AppendString(char* destination, size_t size, const char* text, size_t count)
{
    if (destination == nullptr || size == 0 || text == nullptr)
        return ReportCrtError(EINVAL);
    const size_t current = strnlen(destination, size);
    if (current >= size - 1)
        return ReportResult("", nullptr, kResultTruncated, kLevelError);
    const size_t wanted = strnlen(text, count);
    const size_t room = size - 1 - current;
    const size_t taken = wanted < room ? wanted : room;
    std::memcpy(destination + current, text, taken);
    destination[current + taken] = 0;
    if (taken < wanted)
        return ReportResult("", nullptr, kResultTruncated, kLevelError);
    return kResultOk;
}

Result CopyMemoryChecked(void* destination, size_t size, const void* source, size_t count)
{
    if (destination == nullptr)
        return ReportCrtError(EINVAL);
    if (source == nullptr && count != 0) {
        std::memset(destination, 0, size);
        return ReportCrtError(EINVAL);
    }
    const size_t taken = count < size ? count : size;
    if (taken != 0)
        std::memmove(destination, source, taken);
    if (count > size)
        return ReportResult("", nullptr, kResultTruncated, kLevelError);
    return kResultOk;
}
