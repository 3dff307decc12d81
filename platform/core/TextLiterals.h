#pragma once
// Byte-wise text comparisons, the literal parsers of the text templates and the UI, and the
// grouped integer formatter. The parsers take (text, length) and succeed only when the whole
// length is consumed; on failure the out value is left untouched.
#include <cstddef>
#include <cstdint>

// Compares at most `maxLength` bytes as signed chars, stopping after a shared NUL.
int CompareText(const char* a, const char* b, size_t maxLength);
// As CompareText up to the terminator, with A-Z folded to lower case.
int CompareTextNoCase(const char* a, const char* b);

// "1"/"0", "True"/"true"/"TRUE", "False"/"false"/"FALSE".
bool ParseBoolLiteral(const char* text, size_t length, bool* value);
// Optional sign, decimal digits, no leading zero before more digits; wraps in 32 bits.
bool ParseDecimalInteger(const char* text, size_t length, int32_t* value);
// Decimal, then octal (leading '0'), then hexadecimal ("0x"/"0X"), each with an optional sign.
bool ParseIntegerLiteral(const char* text, size_t length, int32_t* value);
// [sign] digits [. digits] [e|E [sign] digits] [f|F], at least one mantissa digit.
bool ParseFloatLiteral(const char* text, size_t length, float* value);

constexpr size_t kGroupedIntegerBufferSize = 2048;
// Decimal digits of `value` with `separator` every `groupSize` digits from the right (none
// when groupSize is 0) and a leading '-'; terminated; answers the length.
size_t FormatGroupedInteger(char* buffer, int64_t value, uint32_t groupSize, const char* separator);
