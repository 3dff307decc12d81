#include "platform/core/Utf8.h"

const char* DecodeUtf8(const char* text, uint32_t* codePoint)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return text + 1;
    }
    int extra;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) { extra = 1; value = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; value = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; value = lead & 0x07; }
    else if ((lead & 0xFC) == 0xF8) { extra = 4; value = lead & 0x03; }
    else if ((lead & 0xFE) == 0xFC) { extra = 5; value = lead & 0x01; }
    else {
        *codePoint = '?';
        return text + 1;
    }
    // Stops at the first byte that is not a continuation byte, which also stops at NUL.
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *codePoint = '?';
            return text + 1;
        }
        value = value << 6 | (p[i] & 0x3F);
    }
    *codePoint = value;
    return text + 1 + extra;
}

size_t EncodeUtf8(char* buffer, size_t capacity, uint32_t codePoint)
{
    size_t length;
    unsigned char lead;
    if (codePoint < 0x80) { length = 1; lead = 0; }
    else if (codePoint < 0x800) { length = 2; lead = 0xC0; }
    else if (codePoint <= 0xFFFF) { length = 3; lead = 0xE0; }
    else if (codePoint <= 0x1FFFFF) { length = 4; lead = 0xF0; }
    else if (codePoint <= 0x3FFFFFF) { length = 5; lead = 0xF8; }
    else if (codePoint <= 0x7FFFFFFF) { length = 6; lead = 0xFC; }
    else return 0;
    if (length > capacity) return 0;
    for (size_t i = length - 1; i > 0; --i) {
        buffer[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    buffer[0] = static_cast<char>(lead | codePoint);
    return length;
}

size_t Utf8ToWide(const char* text, char16_t* buffer, size_t capacity)
{
    if (capacity == 0) return 0;
    size_t used = 0;
    if (text != nullptr) {
        while (used + 1 < capacity) {
            uint32_t c;
            text = DecodeUtf8(text, &c);
            if (c == 0) break;
            if (c < 0x10000) {
                buffer[used++] = static_cast<char16_t>(c);
            } else if (c <= 0x10FFFF) {
                if (used + 2 < capacity) {
                    c -= 0x10000;
                    buffer[used++] = static_cast<char16_t>(0xD800 | (c >> 10));
                    buffer[used++] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
                } else {
                    buffer[used++] = u'?';
                }
            } else {
                buffer[used++] = u'?';
            }
        }
    }
    buffer[used] = 0;
    return used;
}

size_t WideToUtf8(const char16_t* text, char* buffer, size_t capacity)
{
    if (capacity == 0) return 0;
    size_t used = 0;
    if (text != nullptr) {
        while (*text != 0 && used + 1 < capacity) {
            uint32_t c = *text;
            size_t units = 1;
            if (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
                units = 2;
            }
            const size_t n = EncodeUtf8(buffer + used, capacity - 1 - used, c);
            if (n == 0) break;
            used += n;
            text += units;
        }
    }
    buffer[used] = '\0';
    return used;
}
