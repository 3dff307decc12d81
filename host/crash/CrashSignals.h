#pragma once
// The host's side of crash handling: the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP,
// SIGABRT) are caught with SA_SIGINFO on an alternate stack, translated into the system's
// exception codes with the faulting address and the registers, and handed to one callback.
// When the callback returns, the signal's default action runs (the OS writes its core dump).
//
// Everything here is async-signal-safe: no allocation, no locks; output goes through write(2).
#include <cstddef>
#include <cstdint>

namespace host {

struct CrashContext {
    uint32_t code = 0;          // 0xC0000005 access violation, 0xC0000094 integer division ...
    int signal = 0;
    bool hasAddress = false;    // access violations: the faulting address and the access kind
    uint64_t address = 0;
    uint32_t accessKind = 0;    // 0 read, 1 write, 8 execution
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rbp = 0, rsp = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0;
    uint32_t eflags = 0;
    uint32_t segGs = 0, segFs = 0, segEs = 0, segDs = 0, segCs = 0, segSs = 0;
};

using CrashCallback = void (*)(const CrashContext& context);

// Installs the handlers and gives the calling thread the alternate stack (so that a stack
// overflow there is still reported). Calling again replaces the callback.
bool InstallCrashSignals(CrashCallback callback);

// Gives the calling thread an alternate stack from a fixed pool (8 threads); false when none is
// left. Threads without one still report crashes other than stack overflows.
bool PrepareCrashStackForThread();

// A fixed text being built inside a signal handler: appends never allocate and stop at the
// capacity (the text stays terminated).
class SignalSafeText {
public:
    SignalSafeText(char* buffer, size_t capacity);
    SignalSafeText& Text(const char* text);
    // `digits` lower-case hexadecimal digits of `value`, zero-padded.
    SignalSafeText& Hex(uint64_t value, int digits);
    // Decimal, zero-padded to `width` digits.
    SignalSafeText& Decimal(uint64_t value, int width = 1);
    const char* Data() const { return m_buffer; }
    size_t Size() const { return m_length; }
    void Clear();

private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
};

// Writes all of `size` bytes to `fd`, retrying short writes and interruptions.
bool WriteAllSignalSafe(int fd, const void* data, size_t size);

}  // namespace host
