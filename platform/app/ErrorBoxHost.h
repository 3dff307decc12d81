#pragma once
// ErrorBoxHost: tells the user of failures that come before the program can show a screen of its
// own (an unsupported graphics card or driver, fatal system errors of the GPU layer), in a
// message box with the program's title and in the user's language. Closes the splash window
// first so that the box is not hidden behind it. At most one box is open at a time: a second
// request while one is open is dropped. One instance, created early in the start-up; safe to
// call from any thread (the box runs its own loop on the calling thread).
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>

class ErrorBoxHost {
public:
    static constexpr const char* kTitle = "TORVALE DEMO";
    static constexpr int32_t kArabic = 10;

    // 0x96020000 when one exists already or it cannot be allocated.
    static Result Create();
    static void Destroy();
    static ErrorBoxHost* Get();

    // Shows `text` (UTF-8); right to left for Arabic. False for no text or while another box of
    // this host is open.
    bool ShowMessage(const char* text, int32_t language);
    // Shows the system's text for `messageId` and ends the process with it as the exit code;
    // returns at once (and the program goes on) while another box is open.
    void FatalSystemError(uint32_t messageId);

    const char* Title() const { return kTitle; }

private:
    ErrorBoxHost() = default;
    void CloseSplash() const;
    std::atomic<int32_t> m_busy{0};
};

// The graphics messages: code 1 (driver not supported) and 0x96100009 (graphics card not
// supported), in the text language (English without language settings). False for other codes
// and when no box could be shown.
bool ShowGraphicsErrorBox(Result code);
// The text of a graphics message in `language` (0..13), or null.
const char* GraphicsErrorText(Result code, int32_t language);
