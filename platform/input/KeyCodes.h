#pragma once
// Key codes 0..159 of the keyboard input, made from the desktop platform's virtual keys.
#include <cstdint>

constexpr uint32_t kKeyCodeShift = 16;
constexpr uint32_t kKeyCodeControl = 17;
constexpr uint32_t kKeyCodeAlt = 18;
constexpr uint32_t kKeyCodePrintScreen = 44;
constexpr uint32_t kKeyCodeNumLock = 128;

// The key code of a virtual key, or 0 when the virtual key has none (or is 240 or above).
uint32_t KeyCodeFromVirtualKey(uint32_t virtualKey);
