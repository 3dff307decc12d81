#pragma once
// Conversion of texts in the older multi-byte code pages to UTF-8, over the C library's iconv.
#include <cstddef>
#include <cstdint>

namespace host {

// Converts the zero-terminated `text` of code page `codePage` (932: the Japanese Shift-JIS
// family) to UTF-8 in `out` through UTF-16, keeping at most `maxWide` UTF-16 units. `out` is
// always terminated when `capacity` is not 0. Answers the UTF-8 length, or -1 when the code page
// is not known, the text is not valid in it or the result does not fit (`out` is then empty).
int64_t ConvertCodePageToUtf8(uint32_t codePage, const char* text, char* out, size_t capacity,
                              size_t maxWide = 2048);

}  // namespace host
