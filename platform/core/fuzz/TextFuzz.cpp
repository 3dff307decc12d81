// Fuzz target: UTF-8 and UTF-16 conversion and the literal parsers, over text as it comes from
// files and the UI. Besides the sanitizers' checks it holds the conversions to their own
// promises: decoding always advances, never past the terminator, and a code point survives an
// encode and decode unchanged.
#include "platform/core/TextLiterals.h"
#include "platform/core/Utf8.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Conversions(const char* text, size_t size)
{
    // Walk every sequence: each step moves on by 1 to 6 bytes and stops at the terminator.
    const char* end = text + size;
    for (const char* p = text; p < end && *p != '\0';) {
        uint32_t codePoint = 0;
        const char* next = DecodeUtf8(p, &codePoint);
        FuzzCheck(next > p && next - p <= 6 && next <= end);
        char encoded[6];
        const size_t length = EncodeUtf8(encoded, sizeof encoded, codePoint);
        FuzzCheck(length >= 1 && length <= 6);
        if (codePoint != 0) {
            uint32_t again = 0;
            char terminated[7] = {};
            std::memcpy(terminated, encoded, length);
            FuzzCheck(DecodeUtf8(terminated, &again) == terminated + length && again == codePoint);
        }
        FuzzCheck(EncodeUtf8(encoded, length - 1, codePoint) == 0);
        p = next;
    }

    // Wide conversions into buffers of several sizes, each exactly as large as it says.
    for (size_t capacity : {size_t(1), size_t(2), size_t(3), size + 1, 2 * size + 2}) {
        auto wide = std::make_unique<char16_t[]>(capacity);
        const size_t units = Utf8ToWide(text, wide.get(), capacity);
        FuzzCheck(units < capacity && wide[units] == 0);
        for (size_t room : {size_t(1), size_t(4), 3 * units + 1}) {
            auto narrow = std::make_unique<char[]>(room);
            const size_t bytes = WideToUtf8(wide.get(), narrow.get(), room);
            FuzzCheck(bytes < room && narrow[bytes] == '\0');
        }
    }

    // The input read as UTF-16 units, lone surrogates and all.
    const size_t units = size / 2;
    auto wide = std::make_unique<char16_t[]>(units + 1);
    std::memcpy(wide.get(), text, units * 2);
    wide[units] = 0;
    const size_t room = 3 * units + 1;
    auto narrow = std::make_unique<char[]>(room);
    const size_t bytes = WideToUtf8(wide.get(), narrow.get(), room);
    FuzzCheck(bytes < room && narrow[bytes] == '\0');
}

void Literals(const char* text, size_t size)
{
    // The parsers take (text, length): the bytes are not terminated, so reading past them is
    // caught. A failed parse leaves the value as it was.
    bool flag = false;
    ParseBoolLiteral(text, size, &flag);
    int32_t value = 7;
    if (!ParseDecimalInteger(text, size, &value))
        FuzzCheck(value == 7);
    value = 7;
    if (!ParseIntegerLiteral(text, size, &value))
        FuzzCheck(value == 7);
    float number = 7.0f;
    if (!ParseFloatLiteral(text, size, &number))
        FuzzCheck(number == 7.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input's bytes on the heap, so that any read beyond them is caught.
    auto exact = std::make_unique<char[]>(size == 0 ? 1 : size);
    std::memcpy(exact.get(), data, size);
    Literals(exact.get(), size);

    auto terminated = std::make_unique<char[]>(size + 1);
    std::memcpy(terminated.get(), data, size);
    terminated[size] = '\0';
    Conversions(terminated.get(), size);

    // Two texts compared: the input split at its middle.
    const size_t half = size / 2;
    std::string left(terminated.get(), half);
    CompareText(left.c_str(), terminated.get() + half, size);
    CompareTextNoCase(left.c_str(), terminated.get() + half);

    if (size >= 9) {
        int64_t number = 0;
        std::memcpy(&number, data, 8);
        char buffer[kGroupedIntegerBufferSize];
        const std::string separator(terminated.get() + 9, std::strlen(terminated.get() + 9));
        const size_t length = FormatGroupedInteger(buffer, number, data[8] % 8, separator.c_str());
        FuzzCheck(length < kGroupedIntegerBufferSize && buffer[length] == '\0');
    }
    return 0;
}
