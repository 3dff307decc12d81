#pragma once
// Native threads: created suspended behind a start gate, given a priority and an affinity, then
// resumed; they end when their entry returns, and the owner learns that by polling the exit
// code. Priorities above normal need privileges here, so every priority change is best effort and
// never a failure. There is no forced termination: a stop is always cooperative.
// Affinity masks are 64-bit, one bit per logical processor 0 to 63.
#include <cstdint>

namespace host {

// Exit code of a thread whose entry has not returned yet.
constexpr uint32_t kThreadStillActive = 259;

constexpr int32_t kThreadPriorityIdle = -15;
constexpr int32_t kThreadPriorityLowest = -2;
constexpr int32_t kThreadPriorityBelowNormal = -1;
constexpr int32_t kThreadPriorityNormal = 0;
constexpr int32_t kThreadPriorityAboveNormal = 1;
constexpr int32_t kThreadPriorityHighest = 2;
constexpr int32_t kThreadPriorityTimeCritical = 15;

using ThreadEntry = uint32_t (*)(void* argument);

struct NativeThread;

// Creates a thread that waits at its start gate until ResumeThread. Null when the system refuses.
NativeThread* CreateSuspendedThread(ThreadEntry entry, void* argument, uint64_t stackSize, uint32_t* threadId);
void ResumeThread(NativeThread* thread);
// Best effort: records the priority and asks the system for the matching niceness.
void SetThreadPriority(NativeThread* thread, int32_t priority);
int32_t GetThreadPriority(const NativeThread* thread);
// Returns the previous mask, 0 when the mask was refused (no processor of it is available).
uint64_t SetThreadAffinity(NativeThread* thread, uint64_t mask);
uint64_t GetThreadAffinity(const NativeThread* thread);
uint64_t GetThreadStackSize(const NativeThread* thread);
// kThreadStillActive until the entry has returned, then its result.
uint32_t GetThreadExitCode(const NativeThread* thread);
uint32_t GetNativeThreadId(const NativeThread* thread);
// Gives the handle back. A thread still running keeps running detached; one never resumed
// is let go without running its entry.
void CloseThread(NativeThread* thread);

uint32_t GetCurrentThreadId();
uint64_t GetProcessAffinityMask();
uint64_t GetCurrentThreadAffinity();
bool SetCurrentThreadAffinity(uint64_t mask);
// Number of processors the system has online.
uint32_t GetOnlineProcessorCount();
void SleepMilliseconds(uint32_t milliseconds);
// Flush denormal results to zero in this thread's vector unit.
void EnableFlushToZero();

// Niceness the system is asked for at a priority (lower is more urgent).
int32_t NicenessForPriority(int32_t priority);

}  // namespace host
