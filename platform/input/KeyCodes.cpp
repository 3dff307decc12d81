#include "platform/input/KeyCodes.h"

#include <array>

namespace {

constexpr std::array<uint8_t, 240> BuildKeyCodeTable()
{
    std::array<uint8_t, 240> table{};
    auto same = [&table](uint32_t first, uint32_t last) {
        for (uint32_t key = first; key <= last; ++key)
            table[key] = static_cast<uint8_t>(key);
    };
    same(8, 9);
    same(13, 13);
    same(16, 21);
    same(25, 25);
    same(27, 29);
    same(32, 40);
    same(44, 46);
    same(48, 57);
    same(65, 93);
    same(96, 107);
    same(109, 123);
    table[144] = 128;  // Num Lock
    table[145] = 129;  // Scroll Lock
    for (uint32_t key = 160; key <= 165; ++key)  // left and right Shift, Ctrl, Alt
        table[key] = static_cast<uint8_t>(144 + key - 160);
    const uint8_t punctuation[] = {135, 130, 131, 132, 133, 134, 136};  // 186..192
    for (uint32_t i = 0; i < 7; ++i)
        table[186 + i] = punctuation[i];
    for (uint32_t i = 0; i < 5; ++i)  // 219..223
        table[219 + i] = static_cast<uint8_t>(137 + i);
    table[226] = 142;
    return table;
}

constexpr std::array<uint8_t, 240> kKeyCodes = BuildKeyCodeTable();

}  // namespace

uint32_t KeyCodeFromVirtualKey(uint32_t virtualKey)
{
    return virtualKey < kKeyCodes.size() ? kKeyCodes[virtualKey] : 0;
}
