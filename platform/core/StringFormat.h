#pragma once
// Formatting and copying into fixed-size character buffers with truncation instead of
// overflow. Every truncation is reported as kResultTruncated at error level (Result.h), every
// C run-time error as 0xA0000000 | its error number. Sizes are byte counts of the destination
// including the terminating zero; destinations with room for one character are always
// terminated. All functions are reentrant.
#include "platform/core/Result.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Copy what fits, never reported (a count for CopyString).
constexpr size_t kCopyWhatFits = static_cast<size_t>(-1);

// Returns the length of the text when it fits; otherwise the buffer holds the cut text, the
// cut is reported and `size` is returned.
int32_t FormatStringV(char* buffer, size_t size, const char* format, va_list arguments);
int32_t FormatString(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Returns the length of the whole text even when it was cut (a cut is reported), so callers
// that append must add at most the space that was left. A formatting error returns
// ReportCrtError(-1).
int32_t FormatStringToFitV(char* buffer, size_t size, const char* format, va_list arguments);
int32_t FormatStringToFit(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same into the fixed-size buffers callers keep for names and messages (64, 128 and 1024
// bytes).
template <size_t Size>
    requires(Size == 64 || Size == 128 || Size == 1024)
__attribute__((format(printf, 2, 3))) int32_t FormatStringToFit(char (&buffer)[Size], const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int32_t result = FormatStringToFitV(buffer, Size, format, arguments);
    va_end(arguments);
    return result;
}

// Copies at most `count` characters of `source`, never more than size - 1. A count of
// kCopyWhatFits copies what fits without a report; otherwise a count not below `size`
// reports and returns kResultTruncated (callers pass the source length as the count).
Result CopyString(char* destination, size_t size, const char* source, size_t count);

// Appends at most `count` characters of `text` within the space left. Returns 0 when all of
// it fitted; kResultTruncated (reported) when the destination was full or the text was cut.
Result AppendString(char* destination, size_t size, const char* text, size_t count);

// Copies min(size, count) bytes. A null destination, or a null source with a non-zero count,
// is an invalid parameter (the destination, when present, is cleared; EINVAL is reported).
// A count above `size` copies what fits and reports kResultTruncated.
Result CopyMemoryChecked(void* destination, size_t size, const void* source, size_t count);
