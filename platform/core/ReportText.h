#pragma once
// A fixed text area of a diagnostic report: lines are formatted into it one after the other,
// each followed by a newline when the flag asks for one. A line that does not fit is cut to
// what fits (and the cut reported); once 2 or fewer characters are left, further lines are
// dropped silently. Used by the crash report's system and game sections. Not locked.
#include "platform/core/Result.h"

#include <cstdint>

struct ReportText {
    static constexpr uint32_t kCapacity = 10000;

    char text[kCapacity] = {};
    uint32_t length = 0;
    bool newline = true;

    // printf-style formatting at the end of the text. 0 also when nothing fitted; a formatting
    // error is reported and its code returned.
    Result AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line already formatted, with the same rules but nothing reported when it is cut: no
    // formatting, no allocation, no lock, so that a signal handler may call it.
    void AppendLine(const char* line, uint32_t lineLength);
};
