#include "host/thread/HostThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace host {

struct NativeThread {
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    pthread_t handle{};
    std::mutex mutex;
    std::condition_variable changed;
    pid_t tid = 0;             // set by the thread before it waits at the gate
    bool gateOpen = false;
    bool cancelled = false;    // closed before it was resumed: skip the entry
    std::atomic<uint32_t> exitCode{kThreadStillActive};
    std::atomic<int32_t> owners{2};  // the creator's handle and the running thread
    std::atomic<int32_t> priority{kThreadPriorityNormal};
    uint64_t stackSize = 0;
};

namespace {

void DropOwner(NativeThread* thread)
{
    if (thread->owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete thread;
}

void* Trampoline(void* raw)
{
    auto* thread = static_cast<NativeThread*>(raw);
    bool run;
    {
        std::unique_lock<std::mutex> lock(thread->mutex);
        thread->tid = static_cast<pid_t>(syscall(SYS_gettid));
        thread->changed.notify_all();
        thread->changed.wait(lock, [thread] { return thread->gateOpen; });
        run = !thread->cancelled;
    }
    uint32_t code = 0;
    if (run) {
        code = thread->entry(thread->argument);
        if (code == kThreadStillActive)
            code = 0;  // the still-active value would make the thread look alive forever
    }
    thread->exitCode.store(code, std::memory_order_release);
    DropOwner(thread);
    return nullptr;
}

uint64_t MaskFromSet(const cpu_set_t& set)
{
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &set))
            mask |= uint64_t(1) << i;
    return mask;
}

cpu_set_t SetFromMask(uint64_t mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < 64; ++i)
        if (mask & (uint64_t(1) << i))
            CPU_SET(i, &set);
    return set;
}

uint64_t AffinityOf(pid_t tid)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(tid, sizeof(set), &set) != 0)
        return 0;
    return MaskFromSet(set);
}

bool SetAffinityOf(pid_t tid, uint64_t mask)
{
    cpu_set_t set = SetFromMask(mask);
    return sched_setaffinity(tid, sizeof(set), &set) == 0;
}

}  // namespace

NativeThread* CreateSuspendedThread(ThreadEntry entry, void* argument, uint64_t stackSize, uint32_t* threadId)
{
    if (!entry)
        return nullptr;
    auto* thread = new NativeThread();
    thread->entry = entry;
    thread->argument = argument;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize) {
        uint64_t minimum = uint64_t(PTHREAD_STACK_MIN);
        uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
        uint64_t size = stackSize < minimum ? minimum : stackSize;
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, size);
    }
    size_t actual = 0;
    pthread_attr_getstacksize(&attributes, &actual);
    thread->stackSize = actual;
    int error = pthread_create(&thread->handle, &attributes, Trampoline, thread);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete thread;
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(thread->mutex);
    thread->changed.wait(lock, [thread] { return thread->tid != 0; });
    if (threadId)
        *threadId = static_cast<uint32_t>(thread->tid);
    return thread;
}

void ResumeThread(NativeThread* thread)
{
    if (!thread)
        return;
    std::lock_guard<std::mutex> lock(thread->mutex);
    thread->gateOpen = true;
    thread->changed.notify_all();
}

int32_t NicenessForPriority(int32_t priority)
{
    if (priority <= kThreadPriorityIdle)
        return 19;
    if (priority >= kThreadPriorityTimeCritical)
        return -15;
    if (priority < -2)
        priority = -2;
    if (priority > 2)
        priority = 2;
    return -5 * priority;  // lowest 10, below normal 5, normal 0, above normal -5, highest -10
}

void SetThreadPriority(NativeThread* thread, int32_t priority)
{
    if (!thread)
        return;
    thread->priority.store(priority, std::memory_order_relaxed);
    // Raising urgency needs privileges here; a refusal leaves the thread at its current level.
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread->tid), NicenessForPriority(priority));
}

int32_t GetThreadPriority(const NativeThread* thread)
{
    return thread ? thread->priority.load(std::memory_order_relaxed) : kThreadPriorityNormal;
}

uint64_t SetThreadAffinity(NativeThread* thread, uint64_t mask)
{
    if (!thread || mask == 0)
        return 0;
    uint64_t previous = AffinityOf(thread->tid);
    if (thread->exitCode.load(std::memory_order_acquire) != kThreadStillActive)
        return previous;
    return SetAffinityOf(thread->tid, mask) ? previous : 0;
}

uint64_t GetThreadAffinity(const NativeThread* thread) { return thread ? AffinityOf(thread->tid) : 0; }

uint64_t GetThreadStackSize(const NativeThread* thread) { return thread ? thread->stackSize : 0; }

uint32_t GetThreadExitCode(const NativeThread* thread)
{
    return thread ? thread->exitCode.load(std::memory_order_acquire) : 0;
}

uint32_t GetNativeThreadId(const NativeThread* thread) { return thread ? static_cast<uint32_t>(thread->tid) : 0; }

void CloseThread(NativeThread* thread)
{
    if (!thread)
        return;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        if (!thread->gateOpen) {
            thread->cancelled = true;
            thread->gateOpen = true;
            thread->changed.notify_all();
        }
    }
    if (thread->exitCode.load(std::memory_order_acquire) != kThreadStillActive)
        pthread_join(thread->handle, nullptr);
    else
        pthread_detach(thread->handle);
    DropOwner(thread);
}

uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

uint64_t GetProcessAffinityMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(getpid(), sizeof(set), &set) != 0)
        return 0;
    return MaskFromSet(set);
}

uint64_t GetCurrentThreadAffinity() { return AffinityOf(0); }

bool SetCurrentThreadAffinity(uint64_t mask) { return mask != 0 && SetAffinityOf(0, mask); }

uint32_t GetOnlineProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
}

void SleepMilliseconds(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void EnableFlushToZero() { _mm_setcsr(_mm_getcsr() | 0x8000u); }

}  // namespace host
