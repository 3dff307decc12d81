#pragma once
// UTF-8 and UTF-16 conversion. Text inside the program is UTF-8; interfaces that take wide
// text get it through Utf8ToWide. Decoding accepts the 31-bit form of UTF-8 (sequences of 1 to
// 6 bytes) and turns malformed input into '?' one byte at a time, so it never stalls.
#include <cstddef>
#include <cstdint>

// Decodes one sequence at `text` into `*codePoint`; answers the position after it. A bad lead
// byte or a missing continuation byte gives '?' and advances by one byte. NUL decodes to 0.
const char* DecodeUtf8(const char* text, uint32_t* codePoint);

// Writes the sequence of `codePoint` (no terminator); answers the bytes written, 0 when it
// does not fit in `capacity` or the code point has its top bit set.
size_t EncodeUtf8(char* buffer, size_t capacity, uint32_t codePoint);

// Converts until the terminator or until `capacity` - 1 units are used; always terminates
// (capacity at least 1). Code points above 0x10FFFF, and a pair that would not fit together
// with the terminator, become '?'. Answers the units written without the terminator.
size_t Utf8ToWide(const char* text, char16_t* buffer, size_t capacity);

// Converts until the terminator, until only the terminator's byte is left, or until a code
// point no longer fits (dropped whole). Pairs combine; lone surrogates are encoded alone.
// Always terminates when capacity > 0. Answers the bytes written without the terminator.
size_t WideToUtf8(const char16_t* text, char* buffer, size_t capacity);
