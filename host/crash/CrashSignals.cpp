#include "host/crash/CrashSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ucontext.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr size_t kAltStackSize = 64 * 1024;
constexpr int kAltStacks = 8;

std::atomic<CrashCallback> g_callback{nullptr};
alignas(16) char g_altStacks[kAltStacks][kAltStackSize];
std::atomic<int> g_altStacksUsed{0};

uint32_t CodeOf(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV: return 0xC0000005u;
    case SIGBUS: return 0xC0000006u;
    case SIGILL: return signalCode == ILL_PRVOPC ? 0xC0000096u : 0xC000001Du;
    case SIGTRAP: return signalCode == TRAP_TRACE ? 0x80000004u : 0x80000003u;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTSUB: return 0xC000008Cu;
        default: return 0xC0000090u;
        }
    default: return 0xE0000001u;  // an abort: no exception code of its own
    }
}

void OnSignal(int signal, siginfo_t* info, void* rawContext)
{
    CrashContext context;
    context.signal = signal;
    context.code = CodeOf(signal, info != nullptr ? info->si_code : 0);
    const auto* uc = static_cast<const ucontext_t*>(rawContext);
    if (uc != nullptr) {
        const greg_t* r = uc->uc_mcontext.gregs;
        context.rax = static_cast<uint64_t>(r[REG_RAX]);
        context.rbx = static_cast<uint64_t>(r[REG_RBX]);
        context.rcx = static_cast<uint64_t>(r[REG_RCX]);
        context.rdx = static_cast<uint64_t>(r[REG_RDX]);
        context.rsi = static_cast<uint64_t>(r[REG_RSI]);
        context.rdi = static_cast<uint64_t>(r[REG_RDI]);
        context.rbp = static_cast<uint64_t>(r[REG_RBP]);
        context.rsp = static_cast<uint64_t>(r[REG_RSP]);
        context.r8 = static_cast<uint64_t>(r[REG_R8]);
        context.r9 = static_cast<uint64_t>(r[REG_R9]);
        context.r10 = static_cast<uint64_t>(r[REG_R10]);
        context.r11 = static_cast<uint64_t>(r[REG_R11]);
        context.r12 = static_cast<uint64_t>(r[REG_R12]);
        context.r13 = static_cast<uint64_t>(r[REG_R13]);
        context.r14 = static_cast<uint64_t>(r[REG_R14]);
        context.r15 = static_cast<uint64_t>(r[REG_R15]);
        context.rip = static_cast<uint64_t>(r[REG_RIP]);
        context.eflags = static_cast<uint32_t>(r[REG_EFL]);
        const uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
        context.segCs = static_cast<uint32_t>(segments & 0xFFFF);
        context.segGs = static_cast<uint32_t>((segments >> 16) & 0xFFFF);
        context.segFs = static_cast<uint32_t>((segments >> 32) & 0xFFFF);
        context.segSs = static_cast<uint32_t>((segments >> 48) & 0xFFFF);
        if (signal == SIGSEGV) {
            // Page-fault error code: bit 1 a write, bit 4 an instruction fetch.
            const uint64_t error = static_cast<uint64_t>(r[REG_ERR]);
            context.accessKind = (error & 0x10) != 0 ? 8u : (error & 0x2) != 0 ? 1u : 0u;
        }
    }
    if (signal == SIGSEGV && info != nullptr) {
        context.hasAddress = true;
        context.address = reinterpret_cast<uint64_t>(info->si_addr);
    }
    if (CrashCallback callback = g_callback.load(std::memory_order_acquire)) {
        callback(context);
    }
    // The default action now: the process ends with the signal and the OS writes its core.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) {
        raise(signal);  // sent by a process: a plain return would not fault again
    }
}

} // namespace

bool PrepareCrashStackForThread()
{
    int index = g_altStacksUsed.fetch_add(1, std::memory_order_acq_rel);
    if (index >= kAltStacks) {
        return false;
    }
    stack_t stack = {};
    stack.ss_sp = g_altStacks[index];
    stack.ss_size = kAltStackSize;
    return sigaltstack(&stack, nullptr) == 0;
}

bool InstallCrashSignals(CrashCallback callback)
{
    g_callback.store(callback, std::memory_order_release);
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) != 0) {
        PrepareCrashStackForThread();
    }
    struct sigaction action = {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (int signal : kSignals) {
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    }
    return installed;
}

SignalSafeText::SignalSafeText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity)
{
    Clear();
}

void SignalSafeText::Clear()
{
    m_length = 0;
    if (m_capacity != 0) {
        m_buffer[0] = '\0';
    }
}

SignalSafeText& SignalSafeText::Text(const char* text)
{
    while (text != nullptr && *text != '\0' && m_length + 1 < m_capacity) {
        m_buffer[m_length++] = *text++;
    }
    if (m_capacity != 0) {
        m_buffer[m_length] = '\0';
    }
    return *this;
}

SignalSafeText& SignalSafeText::Hex(uint64_t value, int digits)
{
    char text[17];
    if (digits > 16) {
        digits = 16;
    }
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    }
    text[digits] = '\0';
    return Text(text);
}

SignalSafeText& SignalSafeText::Decimal(uint64_t value, int width)
{
    char text[21];
    int length = 0;
    do {
        text[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && length < 20);
    while (length < width && length < 20) {
        text[length++] = '0';
    }
    char ordered[21];
    for (int i = 0; i < length; ++i) {
        ordered[i] = text[length - 1 - i];
    }
    ordered[length] = '\0';
    return Text(ordered);
}

bool WriteAllSignalSafe(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size != 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace host
