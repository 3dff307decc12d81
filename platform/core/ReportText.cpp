#include "platform/core/ReportText.h"

#include <cstdarg>
#include <cstring>

#include "platform/core/StringFormat.h"

Result ReportText::AppendFormat(const char* format, ...)
{
    if (length >= kCapacity) {
        return kResultOk;
    }
    const uint32_t left = kCapacity - length;
    if (left <= 2) {
        return kResultOk;
    }
    va_list arguments;
    va_start(arguments, format);
    const int32_t written = FormatStringV(text + length, left, format, arguments);
    va_end(arguments);
    if (written < 0) {
        text[length] = '\0';
        return written;  // reported by the formatter
    }
    if (static_cast<uint32_t>(written) >= left) {
        // Cut to what fits (reported by the formatter): count only what was stored.
        length += static_cast<uint32_t>(std::strlen(text + length));
        return kResultOk;
    }
    length += static_cast<uint32_t>(written);
    if (newline && kCapacity - length >= 2) {
        text[length] = '\n';
        text[length + 1] = '\0';
        ++length;
    }
    return kResultOk;
}

void ReportText::AppendLine(const char* line, uint32_t lineLength)
{
    if (length >= kCapacity || kCapacity - length <= 2)
        return;
    const uint32_t left = kCapacity - length;
    if (lineLength >= left) {
        std::memcpy(text + length, line, left - 1);
        length += left - 1;
        text[length] = '\0';
        return;
    }
    std::memcpy(text + length, line, lineLength);
    length += lineLength;
    text[length] = '\0';
    if (newline && kCapacity - length >= 2) {
        text[length] = '\n';
        text[length + 1] = '\0';
        ++length;
    }
}
