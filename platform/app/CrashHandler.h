#pragma once
// The crash handler: when a thread faults (a fatal signal nothing handles), it writes the
// "# MAROV Exception" report with the exception and the registers on standard output, fills the
// thread's CrashRecord, writes a text report into the "DebugDump" folder beside the executable
// (guarded by a lock file that names it while it is written), and lets the process end with
// the signal so that the OS writes its core dump in place of a memory dump of our own.
//
// The crash path does only async-signal-safe work: no allocation, no locks, output through
// write(2) into memory prepared at installation. Installed once during the process set-up.
#include "platform/core/Result.h"

struct StartupOptions;
struct CrashRecord;

// Prepares the handler: silent from "/exceptionoff", the dump folder ("<executable folder>/
// DebugDump", or `dumpFolder` when given), the user and build texts. Always 0.
Result InstallCrashHandler(const StartupOptions& options, const char* dumpFolder = nullptr);

// The exception's name and message for a code (the access kind matters for 0xC0000005).
const char* CrashExceptionName(uint32_t code, bool hasAccessKind, uint32_t accessKind);
const char* CrashExceptionMessage(uint32_t code, bool hasAccessKind, uint32_t accessKind);
