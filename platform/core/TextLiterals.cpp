#include "platform/core/TextLiterals.h"

#include <cmath>
#include <cstring>

int CompareText(const char* a, const char* b, size_t maxLength)
{
    for (size_t i = 0; i < maxLength; ++i) {
        const signed char ca = static_cast<signed char>(a[i]);
        const signed char cb = static_cast<signed char>(b[i]);
        if (ca != cb) return ca - cb;
        if (ca == 0) break;
    }
    return 0;
}

int CompareTextNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        signed char ca = static_cast<signed char>(*a);
        signed char cb = static_cast<signed char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<signed char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<signed char>(cb + 32);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

bool ParseBoolLiteral(const char* text, size_t length, bool* value)
{
    if (text == nullptr) return false;
    auto is = [&](const char* word) { return std::strlen(word) == length && std::memcmp(text, word, length) == 0; };
    if (is("1") || is("True") || is("true") || is("TRUE")) {
        *value = true;
        return true;
    }
    if (is("0") || is("False") || is("false") || is("FALSE")) {
        *value = false;
        return true;
    }
    return false;
}

namespace {

// Splits an optional sign; false when the sign stands alone or nothing is left.
bool TakeSign(const char*& text, size_t& length, bool* negative)
{
    *negative = false;
    if (length > 0 && (text[0] == '+' || text[0] == '-')) {
        *negative = text[0] == '-';
        ++text;
        --length;
    }
    return length > 0;
}

int DigitValue(char c, int base)
{
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return -1;
    return v < base ? v : -1;
}

bool ParseDigits(const char* text, size_t length, int base, int32_t* value)
{
    if (length == 0) return false;
    uint32_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0) return false;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    *value = static_cast<int32_t>(v);
    return true;
}

int32_t ApplySign(int32_t v, bool negative)
{
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

}  // namespace

bool ParseDecimalInteger(const char* text, size_t length, int32_t* value)
{
    if (text == nullptr) return false;
    bool negative;
    if (!TakeSign(text, length, &negative)) return false;
    if (text[0] == '0' && length > 1) return false;
    int32_t v;
    if (!ParseDigits(text, length, 10, &v)) return false;
    *value = ApplySign(v, negative);
    return true;
}

bool ParseIntegerLiteral(const char* text, size_t length, int32_t* value)
{
    if (text == nullptr) return false;
    if (ParseDecimalInteger(text, length, value)) return true;
    bool negative;
    if (!TakeSign(text, length, &negative) || text[0] != '0') return false;
    int32_t v;
    if (length >= 2 && (text[1] == 'x' || text[1] == 'X')) {
        if (!ParseDigits(text + 2, length - 2, 16, &v)) return false;
    } else if (!ParseDigits(text + 1, length - 1, 8, &v)) {
        return false;
    }
    *value = ApplySign(v, negative);
    return true;
}

bool ParseFloatLiteral(const char* text, size_t length, float* value)
{
    if (text == nullptr) return false;
    bool negative;
    if (!TakeSign(text, length, &negative)) return false;
    if (text[0] == 'E' || text[0] == 'e' || text[0] == 'F' || text[0] == 'f') return false;
    if (text[length - 1] == 'f' || text[length - 1] == 'F') --length;  // one suffix, last only
    size_t i = 0;
    uint32_t integer = 0;
    size_t digits = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        integer = integer * 10 + static_cast<uint32_t>(text[i] - '0');
    float fraction = 0.0f;
    if (i < length && text[i] == '.') {
        float step = 0.1f;
        for (++i; i < length && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            fraction += static_cast<float>(text[i] - '0') * step;
            step *= 0.1f;
        }
    }
    if (digits == 0) return false;
    int32_t exponent = 0;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < length && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        size_t expDigits = 0;
        // Saturates: past a float's range every exponent gives infinity or zero all the same,
        // and the digits may be more than 32 bits hold.
        for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits)
            exponent = exponent < 100000 ? exponent * 10 + (text[i] - '0') : exponent;
        if (expDigits == 0) return false;
        if (expNegative) exponent = -exponent;
    }
    if (i != length) return false;
    const float mantissa = static_cast<float>(static_cast<int32_t>(integer)) + fraction;
    // A zero mantissa is zero whatever the exponent: zero times an infinite power would not be.
    const float v = mantissa == 0.0f ? 0.0f : mantissa * std::pow(10.0f, static_cast<float>(exponent));
    *value = negative ? -v : v;
    return true;
}

size_t FormatGroupedInteger(char* buffer, int64_t value, uint32_t groupSize, const char* separator)
{
    // Built backwards in a scratch buffer, then copied in order.
    char scratch[kGroupedIntegerBufferSize];
    size_t n = 0;
    const size_t limit = kGroupedIntegerBufferSize - 1;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const size_t sepLength = separator ? std::strlen(separator) : 0;
    uint32_t inGroup = 0;
    do {
        if (groupSize != 0 && inGroup == groupSize) {
            for (size_t s = sepLength; s > 0 && n < limit; --s) scratch[n++] = separator[s - 1];
            inGroup = 0;
        }
        if (n >= limit) break;
        scratch[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++inGroup;
    } while (magnitude != 0);
    if (value < 0 && n < limit) scratch[n++] = '-';
    for (size_t i = 0; i < n; ++i) buffer[i] = scratch[n - 1 - i];
    buffer[n] = '\0';
    return n;
}
